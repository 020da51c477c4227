// The shell's texts: the product's name, the side navigation, the top bar, the status bar,
// the role names and the settings screen's tabs.
// Joined into the one dictionary by src/texts.ts.

export const SHELL_TEXTS: Readonly<Record<string, string>> = {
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
  "nav.managerOnly": "Faqat rahbar",
  "nav.newOrders": "{count} ta yangi buyurtma",

  // topbar
  "dialog.close": "Yopish",
  "topbar.signOut": "Chiqish",
  "topbar.signOutConfirm": "Chiqasizmi? Sessiya shu kompyuterda tugatiladi.",
  "topbar.signOutWaiting": "{count} ta yangi buyurtma kutmoqda — chiqsangiz, signal to'xtaydi.",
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
  "status.serverTrouble": "Serverda nosozlik",
  "status.sse.connected": "Jonli aloqa ulandi",
  "status.sse.connecting": "Jonli aloqa: ulanmoqda…",
  "status.sse.reconnecting": "Qayta ulanmoqda…",
  "status.sse.disconnected": "Zaxira sinxronlash ishlayapti",
  "status.pollHint.live": "yangilanish: jonli + har 30 soniyada tekshiruv",
  "status.pollHint.fallback": "jonli aloqa yo'q — har 10 soniyada so'raladi",
  "status.lastSync": "So'nggi sinxron: {time}",
  "status.neverSynced": "Hali sinxron bo'lmagan",
  "status.stale": "Ma'lumot {time} holatida — jonli emas",
  // What a key kept from acting says, in the status bar.
  "keys.onLanding": "Tugma tanlanmagan: Tab yoki strelka bilan tanlang, so'ng Enter bosing.",
  "keys.restFirst": "«{control}» tanlandi: bir soniyadan so'ng Enter bosing.",
  "keys.restFirstUnnamed": "Tanlangan joyda bir soniyadan so'ng Enter bosing.",
  "keys.chooseFirst": "«{control}» hali tanlanmagan: avval uni Tab bilan tanlang.",
  "keys.chooseFirstUnnamed": "Bu joy hali tanlanmagan: avval tugmani Tab bilan tanlang.",
  "keys.replaced": "«{control}» tanlangan tugma o'rniga keldi: avval uni Tab bilan tanlang.",
  "keys.replacedUnnamed": "Tanlangan tugma o'rniga boshqasi keldi: avval uni Tab bilan tanlang.",
  "keys.otherKey": "«{control}» {pressed} tugmasini olmaydi: {takes} bosing.",
  "keys.otherKeyUnnamed": "Bu tugma {pressed} tugmasini olmaydi: {takes} bosing.",
  "keys.name.Enter": "Enter",
  "keys.name. ": "Probel",

  // role
  "role.MANAGER": "Restoran rahbari",
  "role.STAFF": "Kassir / xodim",
  "role.MANAGER.short": "Rahbar",
  "role.STAFF.short": "Xodim",

  // footer
  "footer.privacy": "Maxfiylik siyosati",
  "footer.terms": "Foydalanish shartlari",
  "footer.support": "Yordam va aloqa",

  // settings: the screen and its tabs
  "settings.title": "Sozlamalar",
  "settings.tab.restaurant": "Restoran",
  "settings.tab.printing": "Chop etish",
  "settings.tab.app": "Ilova",
  "settings.tab.profile": "Profil",
  "settings.tab.journal": "Jurnal",
};
