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

  // order: status texts and who moved an order
  "order.status.PENDING": "Yangi",
  "order.status.CONFIRMED": "Qabul qilindi",
  "order.status.PREPARING": "Tayyorlanmoqda",
  "order.status.COURIER_SEARCHING": "Kuryer qidirilmoqda",
  "order.status.NO_COURIER": "Kuryer topilmadi",
  "order.status.COURIER_ASSIGNED": "Kuryer biriktirildi",
  "order.status.COURIER_GOING_TO_RESTAURANT": "Kuryer kelmoqda",
  "order.status.READY_FOR_PICKUP": "Tayyor",
  "order.status.PICKED_UP": "Kuryerga topshirildi",
  "order.status.COURIER_GOING_TO_CUSTOMER": "Yo'lda",
  "order.status.DELIVERED": "Yetkazildi",
  "order.status.REJECTED": "Rad etildi",
  "order.status.CANCELLED": "Bekor qilindi",
  "order.status.AWAITING_PAYMENT": "To'lov kutilmoqda",
  "order.actor.CUSTOMER": "Mijoz",
  "order.actor.RESTAURANT": "Restoran",
  "order.actor.COURIER": "Kuryer",
  "order.actor.SUPER_ADMIN": "Markaziy Admin",
  "order.actor.SYSTEM": "Tizim",
  "order.actor.TELEGRAM": "Telegram",

  // stage: the desk's six stages
  "stage.NEW": "Yangi",
  "stage.PREPARING": "Tayyorlanmoqda",
  "stage.READY": "Tayyor",
  "stage.HANDED_OVER": "Kuryerda",
  "stage.DONE": "Yakunlangan",
  "stage.CLOSED": "Bekor qilingan",

  // action: the order actions and their feedback
  "action.accept": "QABUL QILISH",
  "action.reject": "RAD ETISH",
  "action.ready": "TAYYOR",
  "action.retrySearch": "KURYERNI QAYTA QIDIRISH",
  "action.handOver": "MIJOZGA TOPSHIRILDI",
  "action.cancel": "Buyurtmani bekor qilish",
  "action.busy": "Server javobi kutilmoqda…",
  "action.readOnly": "Bu buyurtma uchun amal yo'q — holatini server boshqaradi.",
  "action.done": "Bajarildi: {status}",
  "action.dispatch.OFFERED": "Kuryer qidiruvi qayta boshlandi — taklif yuborildi.",
  "action.dispatch.NO_COURIER": "Kuryer topilmadi{reason}. Birozdan keyin qayta urining.",

  // reason: the reject and cancel dialog
  "reason.rejectTitle": "Nega rad etasiz?",
  "reason.rejectBody": "Mijozga sabab bilan xabar beriladi.",
  "reason.cancelTitle": "Buyurtmani bekor qilasizmi?",
  "reason.cancelBody":
    "Mijozga sabab bilan xabar beriladi. Taom kuryerga topshirilgan bo'lsa, server rad etadi.",
  "reason.confirmReject": "RAD ETISH",
  "reason.confirmCancel": "BEKOR QILISH",
  "reason.back": "Orqaga",
  "reason.required": "Sababni tanlang.",
  "reason.soldOutHint":
    "Taom tugaganmi? Uni menyuda «Tugadi» deb belgilang — hozircha Android panel yoki veb orqali.",

  // popup: the new-order pop-up
  "popup.title": "YANGI BUYURTMA!",
  "popup.waiting": "Kutayotgan: {count}",
  "popup.prev": "Oldingi buyurtma",
  "popup.next": "Keyingi buyurtma",
  "popup.items": "Taomlar ({count} ta)",
  "popup.unit": "{price} / dona",
  "popup.address": "Yetkazish manzili",
  "popup.accept": "Buyurtmani qabul qilish",
  "popup.saving": "Yuborilmoqda…",
  "popup.details": "Batafsil ko'rish",
  "popup.close": "Yopish",
  "popup.closeHint":
    "Yopish buyurtmani qabul ham, rad ham qilmaydi — u «Yangi» ro'yxatida qoladi va ovoz davom etadi.",
  "popup.silent": "Ovoz o'chiq",

  // offline
  "offline.actionsBlocked": "Internet yo'q — buyurtma amallari server bilan aloqa tiklangach bajariladi.",
  "offline.banner":
    "Internet aloqasi yo'q. Ko'rsatilgan ma'lumot {time} holatida va yangilanmagan bo'lishi mumkin.",
  "offline.bannerNoSync": "Internet aloqasi yo'q. Server bilan hali bog'lanilmadi.",
  "offline.retry": "Qayta ulanish",

  // addons: an item's add-ons
  "addons.free": "bepul",
  "addons.basePrice": "Taomning o'zi: {price}",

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
  "settings.app.soundHint":
    "Kutilayotgan buyurtma bor ekan, Android ilovadagi qo'ng'iroq ovozi takrorlanadi.",
  "settings.app.soundOn": "Yoqilgan",
  "settings.app.soundOff": "O'chirilgan",
  "settings.app.test": "Ovozni sinash",
  "settings.app.unheard.noServer":
    "Yangi buyurtma signali eshitilmaydi: kompyuterda ovoz serveri ishlamayapti. Ovoz xizmatini (PulseAudio yoki PipeWire) ishga tushiring.",
  "settings.app.unheard.noDevice":
    "Yangi buyurtma signali eshitilmaydi: ovoz qurilmasi topilmadi. Karnay yoki quloqchinni ulang va tizimning ovoz sozlamalarini tekshiring.",
  "settings.app.unheard.failed":
    "Yangi buyurtma signali eshitilmaydi: ovozni chalib bo'lmadi. Tizimning ovoz sozlamalarini tekshiring.",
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
  "notify.setting.disabledForApplication":
    "O'chirilgan: Tizim sozlamalari → Bildirishnomalar → «Tavrena Restaurant» ni yoqing.",
  "notify.setting.disabledForUser": "O'chirilgan: Tizim sozlamalari → Bildirishnomalar bo'limini yoqing.",
  "notify.setting.disabledByGroupPolicy":
    "Tashkilot siyosati bildirishnomalarni o'chirgan (administratorga murojaat qiling).",
  "notify.setting.disabledByManifest": "Bu nusxada Linux bildirishnomalari o'chirilgan.",
  "notify.setting.unavailable":
    "Holatni aniqlab bo'lmadi (ilova o'rnatilmagan nusxada ishlayotgan bo'lishi mumkin).",
  "notify.noServer":
    "Bu kompyuterda bildirishnoma xizmati ishlamayapti, shuning uchun bildirishnomalar chiqmaydi. Yangi buyurtma ilova oynasida va ovoz bilan bildiriladi.",

  // dashboard
  "dashboard.title": "Boshqaruv paneli",
  "dashboard.subtitle": "Bugungi holat — serverdan jonli o'qiladi",
  "dashboard.loading": "Ma'lumot yuklanmoqda…",
  "dashboard.refresh": "Yangilash",
  "dashboard.today": "Bugun",
  "dashboard.todayOrders": "Bugungi buyurtmalar",
  "dashboard.todayRevenue": "Bugungi tushum",
  "dashboard.newOrders": "Yangi",
  "dashboard.preparing": "Tayyorlanmoqda",
  "dashboard.ready": "Tayyor",
  "dashboard.awaitingCourier": "Kuryer kutmoqda",
  "dashboard.managerOnlyMetric": "Faqat restoran rahbari ko'radi",
  "dashboard.restaurant": "Restoran",
  "dashboard.employee": "Xodim",
  "dashboard.role": "Rol",
  "dashboard.workingHours": "Ish vaqti",
  "dashboard.workingHoursBy": "Markaziy Admin belgilaydi",
  "dashboard.noHours": "Ish vaqti cheklanmagan",
  "dashboard.opensAt": "Ochilish: {time}",
  "dashboard.closesAt": "Yopilish: {time}",
  "dashboard.pushOff":
    "Serverda push sozlanmagan: yangi buyurtma haqida faqat ilova ochiq bo'lsa xabar beriladi.",
  "dashboard.openOrders": "Ochiq buyurtmalar",
  "dashboard.openOrdersHint": "Buyurtmani bosing — Buyurtmalar bo'limida ochiladi",
  "dashboard.noOpenOrders": "Hozir ochiq buyurtma yo'q",
  "dashboard.noOpenOrdersHint": "Yangi buyurtma kelganda shu yerda ko'rinadi.",
  "dashboard.items": "{count} ta taom",
  "dashboard.waitingFor": "{minutes} daq",
  "dashboard.pickup": "Olib ketish",
  "dashboard.delivery": "Yetkazish",
  "dashboard.cached": "keshdan",
  "dashboard.error": "Ma'lumotni yuklab bo'lmadi",
  "dashboard.partialError": "Ba'zi ma'lumot yangilanmadi: {message}",
  "dashboard.restaurantInactive":
    "Restoran Markaziy Admin tomonidan o'chirilgan ({status}). Panel faqat ko'rish rejimida.",
  "dashboard.openAll": "Barcha buyurtmalar",

  // orders: the orders screen
  "orders.title": "Buyurtmalar",
  "orders.subtitle": "Server — yagona manba. Android paneldagi bilan bir xil buyurtmalar va qoidalar.",
  "orders.search": "Buyurtma raqami…",
  "orders.searchLabel": "Buyurtma raqami bo'yicha qidirish",
  "orders.refresh": "Yangilash",
  "orders.refreshing": "Yangilanmoqda…",
  "orders.empty.NEW": "Yangi buyurtma yo'q",
  "orders.empty.PREPARING": "Tayyorlanayotgan buyurtma yo'q",
  "orders.empty.READY": "Tayyor buyurtma yo'q",
  "orders.empty.HANDED_OVER": "Kuryerdagi buyurtma yo'q",
  "orders.empty.DONE": "Bugun yakunlangan buyurtma yo'q",
  "orders.empty.CLOSED": "Bekor qilingan buyurtma yo'q",
  "orders.emptyHint": "Yangi buyurtma kelganda ovozli signal beriladi va shu yerda ko'rinadi.",
  "orders.emptySearch": "«{query}» bo'yicha buyurtma topilmadi",
  "orders.loading": "Buyurtmalar yuklanmoqda…",
  "orders.selectHint": "Buyurtmani tanlang",
  "orders.selectHintBody":
    "Chap tomondagi ro'yxatdan buyurtmani bosing — tafsilotlar va amallar shu yerda ochiladi.",
  "orders.newBadge": "YANGI",
  "orders.waiting": "{minutes} daq kutmoqda",
  "orders.createdAt": "Qabul qilingan: {time}",
  "orders.itemCount": "{count} ta taom",
  "orders.loadOlder": "Eski buyurtmalarni yuklash",
  "orders.loadingOlder": "Eski buyurtmalar yuklanmoqda…",
  "orders.olderExhausted": "Hammasi yuklandi — bundan eskisi yo'q.",
  "orders.olderError": "Eski buyurtmalar yuklanmadi: {message}",
  "orders.retry": "Qayta urinish",
  "orders.olderCount": "{count} ta eski buyurtma yuklangan",
  "orders.olderHint":
    "Bu bo'limda serverdagi yakunlangan buyurtmalar — birinchi sahifa va yuklangan eski sahifalar.",
  "orders.historyNote": "Faqat ko'rish — yakunlangan buyurtma o'zgartirilmaydi.",

  // detail: the order detail
  "detail.customer": "MIJOZ",
  "detail.items": "TAOMLAR",
  "detail.courier": "KURYER",
  "detail.history": "TARIX",
  "detail.noAddress": "Manzil ko'rsatilmagan",
  "detail.pickupLine": "Olib ketish — mijozning o'zi keladi",
  "detail.note": "Izoh",
  "detail.deliveryFee": "Yetkazib berish",
  "detail.discount": "Chegirma",
  "detail.subtotal": "Taomlar",
  "detail.total": "Jami",
  "detail.payment.method": "To'lov",
  "detail.cashToCollect": "Naqd olinadi",
  "detail.cashNone": "olinmaydi — to'langan",
  "detail.reason": "Sabab: {reason}",
  "detail.courierArrived": "Kuryer restoranga yetib keldi",
  "detail.courierArrivedAt": "Keldi: {time}",
  "detail.historyLoading": "Tarix yuklanmoqda…",
  "detail.historyUnavailable": "Tarix hozircha olinmadi",
  "detail.promo": "Promo-kod: {code}",
  "detail.prepTime": "Tayyorlash: {minutes} daq",
  "detail.estimatedReady": "Tayyor bo'lishi: {time}",
  "detail.notFound": "Buyurtma topilmadi yoki boshqa restoranga tegishli.",
};

export const TEXTS: Readonly<Record<string, Readonly<Record<string, string>>>> = { uz };
