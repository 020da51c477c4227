// The error record's texts: one per error kind, plus the rate limit with its wait.
// Joined into the one dictionary by src/texts.ts.

export const IPC_TEXTS: Readonly<Record<string, string>> = {
  // error: one text per error kind, plus the rate limit with a wait
  "error.unauthorized": "Sessiya tugadi. Qayta kiring.",
  "error.noSession": "Tizimga kiring.",
  "error.forbidden": "Bu amalga ruxsatingiz yo'q.",
  "error.notFound": "Ma'lumot topilmadi.",
  "error.rateLimited": "Juda ko'p urinish. Birozdan keyin qayta urining.",
  "error.rateLimitedIn": "Juda ko'p urinish. {seconds} soniyadan keyin qayta urining.",
  "error.invalid": "So'rov qabul qilinmadi.",
  "error.server": "Serverda xatolik. Birozdan keyin qayta urining.",
  "error.network": "Internet aloqasini tekshiring.",
  "error.timeout": "Server javob bermadi. Buyurtmaning haqiqiy holati qayta o'qildi.",
  "error.malformed": "Server kutilmagan javob qaytardi.",
  "error.notARestaurant": "Bu hisob restoran paneli uchun emas.",
  "error.restaurantSwitchedOff": "Restoran Markaziy Admin tomonidan o'chirilgan. Ular bilan bog'laning.",
  "error.keyringUnavailable":
    "Kompyuterda parollarni saqlash xizmati (keyring) ishlamayapti, shuning uchun kirish saqlanmadi. gnome-keyring yoki KeePassXC o'rnating va qayta kiring.",
};
