// The dashboard's texts.
// Joined into the one dictionary by src/texts.ts.

export const DASHBOARD_TEXTS: Readonly<Record<string, string>> = {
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
};
