// The interface's one text dictionary. Every visible text comes from here
// through `translate`; each area adds its own group of keys.

export const LANGUAGE = "uz";

const uz: Readonly<Record<string, string>> = {
  // app
  "app.name": "Tavrena",
  "app.product": "Restaurant",
  "app.productLong": "Tavrena Restaurant",
  "app.version": "Versiya {version}",
  "app.forWindows": "Linux uchun restoran paneli",

  // nav
  "nav.dashboard": "Boshqaruv paneli",
  "nav.orders": "Buyurtmalar",
  "nav.menu": "Menyu",
  "nav.reports": "Hisobotlar",
  "nav.employees": "Xodimlar",
  "nav.settings": "Sozlamalar",
  "nav.comingSoon": "Tez orada",
  "nav.managerOnly": "Faqat rahbar",
  "nav.disabledHint": "{section} bo'limi keyingi bosqichda ishga tushadi.",
  "nav.newOrders": "{count} ta yangi buyurtma",

  // topbar
  "topbar.signOut": "Chiqish",
  "topbar.signOutConfirm": "Chiqasizmi? Sessiya shu kompyuterda tugatiladi.",
  "topbar.confirm": "Ha, chiqish",
  "topbar.cancel": "Bekor",
  "topbar.sessionLeft": "Sessiya: {time} qoldi",
  "topbar.sessionExpiring": "Sessiya tez orada tugaydi — qayta kirish so'raladi",
  "topbar.openState.OPEN": "Ishlayapti",
  "topbar.openState.PAUSED": "Tanaffus",
  "topbar.openState.CLOSED": "Offline",
  "topbar.availability.CLOSED": "Ish vaqtidan tashqari",
  "topbar.availability.UNAVAILABLE": "Markaziy Admin o'chirgan",
  "topbar.acceptingOrders": "Buyurtmalar qabul qilinmoqda",
  "topbar.notAccepting": "Buyurtmalar qabul qilinmayapti",

  // status
  "status.online": "Onlayn",
  "status.offline": "Internet uzilgan",
  "status.sse.connected": "Jonli aloqa ulandi",
  "status.sse.connecting": "Jonli aloqa: ulanmoqda…",
  "status.sse.reconnecting": "Qayta ulanmoqda…",
  "status.sse.disconnected": "Zaxira sinxronlash ishlayapti",
  "status.pollHint.live": "yangilanish: jonli + har 30 soniyada tekshiruv",
  "status.pollHint.fallback": "jonli aloqa yo'q — har 10 soniyada so'raladi",
  "status.lastSync": "So'nggi sinxron: {time}",
  "status.neverSynced": "Hali sinxron bo'lmagan",
  "status.stale": "Ma'lumot {time} holatida — jonli emas",

  // role
  "role.MANAGER": "Restoran rahbari",
  "role.STAFF": "Kassir / xodim",
  "role.MANAGER.short": "Rahbar",
  "role.STAFF.short": "Xodim",

  // footer
  "footer.privacy": "Maxfiylik siyosati",
  "footer.terms": "Foydalanish shartlari",
  "footer.support": "Yordam va aloqa",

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

  // login
  "login.title": "Restoran paneliga kirish",
  "login.subtitle":
    "Android ilovadagi login va parolingiz bilan kiring. Hisob Markaziy Admin tomonidan beriladi.",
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
  "login.hint":
    "Parol kompyuterda saqlanmaydi. Sessiya 8 soatdan keyin tugaydi va qayta kirish so'raladi.",
  "login.serverLabel": "Server",
  "login.checking": "Saqlangan sessiya tekshirilmoqda…",
  "login.unverified": "Server bilan bog'lanib bo'lmadi. Internetni tekshirib, qayta urining.",
  "login.retry": "Qayta urinish",
  "login.signOutLocal": "Boshqa hisob bilan kirish",

  // session
  "session.expiredTitle": "Sessiya tugadi",
  "session.expiredBody":
    "Xavfsizlik uchun sessiya 8 soatdan keyin yopiladi. Davom etish uchun qayta kiring.",

  // settings: the profile tab
  "settings.title": "Sozlamalar",
  "settings.tab.restaurant": "Restoran",
  "settings.tab.printing": "Chop etish",
  "settings.tab.app": "Ilova",
  "settings.tab.profile": "Profil",
  "settings.tab.journal": "Jurnal",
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
  "settings.profile.logoutConfirmBody":
    "Yangi buyurtmalar ovozi to'xtaydi. Qayta kirish uchun login va parol kerak.",

  // staff: the role names of the profile tab
  "staff.role.MANAGER": "Restoran rahbari",
  "staff.role.STAFF": "Oddiy admin",

  // reports: the refusal of the manager-only sections
  "reports.managerOnly": "Bu bo'lim faqat restoran rahbari uchun.",

  // update: the status bar's badge
  "update.badge": "Yangilanish: {version}",
};

export const TEXTS: Readonly<Record<string, Readonly<Record<string, string>>>> = { uz };
