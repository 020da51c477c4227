// The dashboard widgets' texts: the clock and the weather.
// Joined into the one dictionary by src/texts.ts.

export const WIDGETS_TEXTS: Readonly<Record<string, string>> = {
  // clock
  "clock.uzbekistan": "O'zbekiston vaqti",
  "clock.utc": "UTC+5",
  "clock.tavrena": "Tavrena vaqti",
  "clock.invalid": "Kompyuter soati noto'g'ri ko'rinadi — Tizim sozlamalarida vaqtni tekshiring.",

  // weather
  "weather.title": "Ob-havo · Tavrena tumani",
  "weather.refresh": "Ob-havoni yangilash",
  "weather.feelsLike": "Sezilishi",
  "weather.wind": "Shamol",
  "weather.kmh": "{value} km/soat",
  "weather.humidity": "Namlik",
  "weather.updated": "Yangilandi: {time}",
  "weather.observed": "kuzatuv {time}",
  "weather.stale": "Eski ma'lumot",
  "weather.loading": "Ob-havo yuklanmoqda…",
  "weather.unavailable": "Ob-havo ma'lumoti vaqtincha mavjud emas",
  "weather.source": "Ob-havo manbasi: Visual Crossing Weather",
  "weather.sourceOpen": "Visual Crossing Weather saytini brauzerda ochish",
  "weather.disclaimer":
    "Ob-havo ma'lumoti Visual Crossing Weather'dan olinadi, taxminiy va faqat ma'lumot uchun. Rasmiy ob-havo ogohlantirishi emas.",
  "weather.cond.clear": "Quyoshli",
  "weather.cond.mainlyClear": "Asosan ochiq",
  "weather.cond.partlyCloudy": "Qisman bulutli",
  "weather.cond.cloudy": "Bulutli",
  "weather.cond.fog": "Tuman",
  "weather.cond.rain": "Yomg'ir",
  "weather.cond.heavyRain": "Kuchli yomg'ir",
  "weather.cond.snow": "Qor",
  "weather.cond.thunderstorm": "Momaqaldiroq",
};
