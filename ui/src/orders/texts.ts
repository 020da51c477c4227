// The live desk's texts: an order's status and actors, the stages, the actions, the reject
// and cancel dialog, the new-order pop-up, the offline banners, the orders screen and the
// order detail.
// Joined into the one dictionary by src/texts.ts.

export const ORDERS_TEXTS: Readonly<Record<string, string>> = {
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
  "action.checking": "Server javob bermadi — amal bajarilgan-bajarilmagani tekshirilmoqda…",
  "action.notDone": "Amal bajarilmadi: buyurtma hozir «{status}».",
  "action.unchecked":
    "Server hali javob bermayapti — amal bajarilgan-bajarilmagani noma'lum. Aloqa tiklangach buyurtma holatini ro'yxatda ko'ring.",
  "action.unconfirmed":
    "Hali tasdiqlanmadi — server amalni kechikib bajarishi mumkin. Buyurtma holati kuzatilmoqda…",
  "action.doneLate": "Server kechikib tasdiqladi: {status}",
  "action.notConfirmed": "Server amalni tasdiqlamadi — buyurtma hozir ham «{status}». Kerak bo'lsa, qayta urining.",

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
  "popup.held": "Bir soniya kuting — buyurtma hozirgina ko'rsatildi.",
  "popup.accepted": "{order} qabul qilindi",
  "popup.rejected": "{order} rad etildi",
  "popup.content": "Buyurtma tarkibi",
  "popup.announce": "Yangi buyurtma {order}, {total}.",
  "popup.gone.accepted": "{order} allaqachon qabul qilingan.",
  "popup.gone.rejected": "{order} allaqachon rad etilgan.",
  "popup.gone.cancelled": "{order} bekor qilindi{reason}.",
  "popup.gone.left": "{order} endi javob kutmayapti.",

  // offline
  "offline.actionsBlocked": "Internet yo'q — buyurtma amallari server bilan aloqa tiklangach bajariladi.",
  "offline.banner":
    "Internet aloqasi yo'q. Ko'rsatilgan ma'lumot {time} holatida va yangilanmagan bo'lishi mumkin.",
  "offline.bannerNoSync": "Internet aloqasi yo'q. Server bilan hali bog'lanilmadi.",
  "offline.retry": "Qayta ulanish",

  // addons: an item's add-ons
  "addons.free": "bepul",
  "addons.basePrice": "Taomning o'zi: {price}",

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
