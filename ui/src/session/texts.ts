// The session's texts: the login screen, the ended session and the profile tab.
// Joined into the one dictionary by src/texts.ts.

export const SESSION_TEXTS: Readonly<Record<string, string>> = {
  // login
  "login.title": "Restoran paneliga kirish",
  "login.subtitle": "Android ilovadagi login va parolingiz bilan kiring. Hisob Markaziy Admin tomonidan beriladi.",
  "login.login": "Login",
  "login.loginPlaceholder": "masalan, sayqal-kassa",
  "login.password": "Parol",
  "login.passwordPlaceholder": "Parolingiz",
  "login.submit": "Kirish",
  "login.submitting": "Tekshirilmoqda…",
  "login.loginRequired": "Loginni kiriting.",
  "login.passwordRequired": "Parolni kiriting.",
  "login.loginTooLong": "Login 64 belgidan oshmasin.",
  "login.passwordTooLong": "Parol 128 belgidan oshmasin.",
  "login.showPassword": "Parolni ko'rsatish",
  "login.hidePassword": "Parolni yashirish",
  "login.hint": "Parol kompyuterda saqlanmaydi. Sessiya 8 soatdan keyin tugaydi va qayta kirish so'raladi.",
  "login.serverLabel": "Server",
  "login.checking": "Saqlangan sessiya tekshirilmoqda…",
  "login.unverified": "Server bilan bog'lanib bo'lmadi. Internetni tekshirib, qayta urining.",
  "login.retry": "Qayta urinish",
  "login.signOutLocal": "Boshqa hisob bilan kirish",

  // session
  "session.expiredTitle": "Sessiya tugadi",
  "session.expiredBody": "Xavfsizlik uchun sessiya 8 soatdan keyin yopiladi. Davom etish uchun qayta kiring.",
  "session.endedBody": "Server bu sessiyani yakunladi. Davom etish uchun qayta kiring.",

  // settings: the profile tab
  "settings.profile.title": "Mening hisobim",
  "settings.profile.name": "Ism",
  "settings.profile.phone": "Telefon",
  "settings.profile.role": "Rol",
  "settings.profile.session": "Sessiya tugaydi",
  "settings.profile.password": "Parol",
  "settings.profile.passwordHint":
    "Parolni restoran rahbari («Xodimlar» bo'limida) yoki Markaziy Admin almashtiradi. Rahbar parolini faqat Markaziy Admin almashtiradi.",
  "settings.profile.logout": "Chiqish",
  "settings.profile.logoutConfirmTitle": "Tizimdan chiqasizmi?",
  "settings.profile.logoutConfirmBody": "Yangi buyurtmalar ovozi to'xtaydi. Qayta kirish uchun login va parol kerak.",
};
