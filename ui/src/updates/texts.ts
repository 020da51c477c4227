// The updater's texts: the updater card and the status bar's badge.
// Joined into the one dictionary by src/texts.ts.

export const UPDATES_TEXTS: Readonly<Record<string, string>> = {
  // update: the updater card and the status bar's badge
  "update.title": "Yangilanishlar",
  "update.current": "O'rnatilgan versiya",
  "update.channel": "Kanal",
  "update.channel.stable": "Barqaror",
  "update.channel.pilot": "Pilot",
  "update.channelHint": "Pilot — yangi versiyalar avval keladi (sinov restoranlari uchun). Kanalni faqat restoran rahbari o'zgartiradi.",
  "update.check": "Yangilanishni tekshirish",
  "update.checking": "Tekshirilmoqda…",
  "update.none": "Siz eng so'nggi versiyadasiz.",
  "update.lastChecked": "Oxirgi tekshiruv: {time}",
  "update.available": "Yangi versiya mavjud: {version}",
  "update.notes": "Nima yangi",
  "update.install": "O'rnatish",
  "update.installing": "Yuklab olinmoqda… {percent}",
  "update.verifying": "Imzo tekshirilmoqda va o'rnatilmoqda…",
  "update.confirmTitle": "Yangilanishni o'rnatasizmi?",
  "update.confirmBody":
    "Ilova yopiladi, {version} o'rnatiladi va o'zi qayta ochiladi (taxminan 1 daqiqa). Shu vaqtda yangi buyurtma ovozi chalinmaydi. Qayta ochilgach tizimga o'zingiz kirgan holda qolasiz.",
  "update.pendingBlock": "Yangi buyurtmalar kutilmoqda. Avval ularga javob bering, keyin yangilang.",
  // On Linux a copy that does not update itself is the Debian package's or a system-wide
  // install: the system's package manager updates it.
  "update.disabled": "Bu nusxada avtomatik yangilanish yo'q: uni tizimning paket menejeri yangilaydi.",
  "update.signed": "Har bir yangilanish raqamli imzo bilan tekshiriladi; imzosiz fayl o'rnatilmaydi.",
  "update.badge": "Yangilanish: {version}",
};
