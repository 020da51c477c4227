// The app tab's texts: the new-order sound switch, the tab itself and desktop notifications.
// Joined into the one dictionary by src/texts.ts.

export const SETTINGS_TEXTS: Readonly<Record<string, string>> = {
  // sound: the new-order sound switch
  "sound.on": "Ovoz: yoniq",
  "sound.off": "Ovoz: o'chiq",
  "sound.toggleLabel": "Yangi buyurtma ovozi",
  "sound.hintOff": "Yangi buyurtma faqat ekranda belgilanadi.",
  "sound.test": "Sinash",
  "sound.testing": "Chalinmoqda…",
  "sound.testFailed": "Linux ovozni chala olmadi — audio qurilmani tekshiring.",
  "sound.ringing": "Signal chalinmoqda — {count} ta buyurtma javob kutmoqda",
  "sound.waitingSilent": "{count} ta buyurtma javob kutmoqda (ovoz o'chiq)",
  "sound.unheard": "Signal eshitilmaydi ({cause})",
  "sound.unheardWaiting": "Signal eshitilmaydi ({cause}) — {count} ta buyurtma javob kutmoqda",
  "sound.cause.noServer": "ovoz serveri ishlamayapti",
  "sound.cause.noDevice": "ovoz qurilmasi topilmadi",
  "sound.cause.failed": "ovozni chalib bo'lmadi",

  // settings: the app tab
  "settings.app.sound": "Yangi buyurtma ovozi",
  "settings.app.soundHint": "Kutilayotgan buyurtma bor ekan, Android ilovadagi qo'ng'iroq ovozi takrorlanadi.",
  "settings.app.soundOn": "Yoqilgan",
  "settings.app.soundOff": "O'chirilgan",
  "settings.app.test": "Ovozni sinash",
  "settings.app.unheard.noServer":
    "Yangi buyurtma signali eshitilmaydi: kompyuterda ovoz serveri ishlamayapti. Ovoz xizmatini (PulseAudio yoki PipeWire) ishga tushiring.",
  "settings.app.unheard.noDevice":
    "Yangi buyurtma signali eshitilmaydi: ovoz qurilmasi topilmadi. Karnay yoki quloqchinni ulang va tizimning ovoz sozlamalarini tekshiring.",
  "settings.app.unheard.failed": "Yangi buyurtma signali eshitilmaydi: ovozni chalib bo'lmadi. Tizimning ovoz sozlamalarini tekshiring.",
  "settings.app.language": "Til",
  "settings.app.languageUz": "O'zbekcha (lotin)",
  "settings.app.languageNote": "Ruscha tarjima tayyorlanmoqda.",
  "settings.app.version": "Versiya",
  "settings.app.server": "Server",

  // notify: desktop notifications
  "notify.title": "Linux bildirishnomalari",
  "notify.hint":
    "Ilova kichraytirilgan yoki boshqa oyna ortida bo'lsa, yangi buyurtma Linux bildirishnomasi bilan ham chiqadi (raqam, summa, taomlar soni; mijoz ma'lumotisiz). Bosilsa, o'sha buyurtma ochiladi. Ovoz — o'sha signal.",
  "notify.test": "Sinov bildirishnomasi",
  "notify.testSent": "Bildirishnoma yuborildi. Ekranning pastki o'ng burchagiga qarang.",
  "notify.setting.enabled": "Linux bu ilovaga bildirishnoma ko'rsatishga ruxsat bergan.",
  "notify.setting.disabledForApplication": "O'chirilgan: Tizim sozlamalari → Bildirishnomalar → «Tavrena Restaurant» ni yoqing.",
  "notify.setting.disabledForUser": "O'chirilgan: Tizim sozlamalari → Bildirishnomalar bo'limini yoqing.",
  "notify.setting.unavailable": "Holatni aniqlab bo'lmadi (ilova o'rnatilmagan nusxada ishlayotgan bo'lishi mumkin).",
  "notify.noServer":
    "Bu kompyuterda bildirishnoma xizmati ishlamayapti, shuning uchun bildirishnomalar chiqmaydi. Yangi buyurtma ilova oynasida va ovoz bilan bildiriladi.",
};
