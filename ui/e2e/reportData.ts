// A week of the sample restaurant, as the platform double computes it (tests/double/finance_book).

import type { Finance, Report } from "../src/ipc";

export const WEEK_REPORT: Report = {
  "period": {
    "from": "2026-05-09",
    "to": "2026-05-15",
    "days": 7
  },
  "generatedAt": "2026-05-15T14:30:00.000Z",
  "totals": {
    "orders": 217,
    "delivered": 173,
    "cancelled": 17,
    "rejected": 14,
    "noCourier": 5,
    "active": 8
  },
  "money": {
    "deliveredSubtotal": 13398000,
    "deliveredDeliveryFee": 1492000,
    "deliveredDiscount": 107000,
    "deliveredTotal": 14783000,
    "averageCheck": 85451,
    "byMethod": [
      {
        "method": "cash",
        "label": "Naqd pul",
        "orders": 82,
        "total": 7204000
      },
      {
        "method": "card",
        "label": "Karta (terminal)",
        "orders": 29,
        "total": 2513000
      },
      {
        "method": "payme",
        "label": "Payme",
        "orders": 42,
        "total": 3405000
      },
      {
        "method": "click",
        "label": "Click",
        "orders": 20,
        "total": 1661000
      }
    ],
    "cashByCourier": 6620000,
    "cashAtCounter": 584000,
    "online": {
      "paid": 5404000,
      "refunded": 189000,
      "net": 5215000,
      "refundsPending": {
        "count": 1,
        "amount": 149000
      },
      "byProvider": [
        {
          "provider": "click",
          "label": "Click",
          "orders": 22,
          "paid": 1805000,
          "refunded": 144000,
          "net": 1661000
        },
        {
          "provider": "payme",
          "label": "Payme",
          "orders": 44,
          "paid": 3599000,
          "refunded": 45000,
          "net": 3554000
        }
      ]
    }
  },
  "timing": {
    "accept": {
      "median": 2.5,
      "count": 173
    },
    "kitchen": {
      "median": 17.5,
      "count": 173
    },
    "deliveryLeg": {
      "median": 25.0,
      "count": 151
    },
    "total": {
      "median": 47.5,
      "count": 173
    }
  },
  "closed": {
    "byActor": [
      {
        "actor": "customer",
        "label": "Mijoz",
        "cancelled": 12,
        "rejected": 0
      },
      {
        "actor": "restaurant",
        "label": "Restoran",
        "cancelled": 5,
        "rejected": 14
      }
    ],
    "reasons": [
      {
        "reason": "Yetkazish juda uzoq",
        "count": 7
      },
      {
        "reason": "Taom tugagan",
        "count": 6
      },
      {
        "reason": "Mahsulot tugadi",
        "count": 5
      },
      {
        "reason": "Mijoz fikridan qaytdi",
        "count": 5
      },
      {
        "reason": "Oshxona band",
        "count": 5
      },
      {
        "reason": "Restoran yopilmoqda",
        "count": 3
      }
    ]
  },
  "days": [
    {
      "day": "2026-05-09",
      "orders": 43,
      "delivered": 33,
      "cancelled": 7,
      "rejected": 2,
      "deliveredTotal": 2797000,
      "cash": 1100000,
      "onlineNet": 1189000
    },
    {
      "day": "2026-05-10",
      "orders": 30,
      "delivered": 26,
      "cancelled": 2,
      "rejected": 1,
      "deliveredTotal": 2186000,
      "cash": 864000,
      "onlineNet": 942000
    },
    {
      "day": "2026-05-11",
      "orders": 32,
      "delivered": 30,
      "cancelled": 1,
      "rejected": 1,
      "deliveredTotal": 2515000,
      "cash": 1573000,
      "onlineNet": 578000
    },
    {
      "day": "2026-05-12",
      "orders": 27,
      "delivered": 23,
      "cancelled": 1,
      "rejected": 3,
      "deliveredTotal": 2084000,
      "cash": 1156000,
      "onlineNet": 569000
    },
    {
      "day": "2026-05-13",
      "orders": 32,
      "delivered": 25,
      "cancelled": 3,
      "rejected": 3,
      "deliveredTotal": 2151000,
      "cash": 855000,
      "onlineNet": 1090000
    },
    {
      "day": "2026-05-14",
      "orders": 24,
      "delivered": 18,
      "cancelled": 3,
      "rejected": 3,
      "deliveredTotal": 1588000,
      "cash": 820000,
      "onlineNet": 638000
    },
    {
      "day": "2026-05-15",
      "orders": 29,
      "delivered": 18,
      "cancelled": 0,
      "rejected": 1,
      "deliveredTotal": 1462000,
      "cash": 836000,
      "onlineNet": 209000
    }
  ],
  "dishes": [
    {
      "foodId": "dsh_donar",
      "name": "Donar kabob",
      "quantity": 64,
      "amount": 2688000,
      "orders": 47
    },
    {
      "foodId": "dsh_lavash_mol",
      "name": "Lavash mol go'shtli",
      "quantity": 70,
      "amount": 2520000,
      "orders": 52
    },
    {
      "foodId": "dsh_lavash_pishloq",
      "name": "Pishloqli lavash",
      "quantity": 56,
      "amount": 2128000,
      "orders": 44
    },
    {
      "foodId": "dsh_lavash_tovuq",
      "name": "Lavash tovuqli",
      "quantity": 63,
      "amount": 2016000,
      "orders": 49
    },
    {
      "foodId": "dsh_shaurma",
      "name": "Shaurma klassik",
      "quantity": 41,
      "amount": 1230000,
      "orders": 34
    },
    {
      "foodId": "dsh_kola",
      "name": "Coca-Cola 0,5 l",
      "quantity": 86,
      "amount": 774000,
      "orders": 53
    },
    {
      "foodId": "dsh_xotdog",
      "name": "Xot-dog",
      "quantity": 36,
      "amount": 648000,
      "orders": 36
    },
    {
      "foodId": "dsh_ayron",
      "name": "Ayron",
      "quantity": 74,
      "amount": 518000,
      "orders": 51
    },
    {
      "foodId": "dsh_fri",
      "name": "Fri kartoshkasi",
      "quantity": 32,
      "amount": 480000,
      "orders": 32
    },
    {
      "foodId": "dsh_salat",
      "name": "Achichuk salati",
      "quantity": 33,
      "amount": 396000,
      "orders": 33
    }
  ],
  "promos": [
    {
      "code": "BIRINCHI",
      "orders": 1,
      "discount": 10000
    },
    {
      "code": "YOZ20",
      "orders": 8,
      "discount": 97000
    }
  ]
};

export const WEEK_FINANCE: Finance = {
  "period": {
    "from": "2026-05-09",
    "to": "2026-05-15",
    "days": 7
  },
  "rules": [
    "Komissiya faqat yetkazilgan buyurtmalarning taom summasidan olinadi; yetkazish haqi va chegirma kirmaydi.",
    "Naqd va terminal orqali to'lovlar restoranda qoladi, komissiya balansdan yechiladi.",
    "Onlayn to'lovlar (Payme, Click) ertasi kuni hisob-kitob qilinadi.",
    "Bekor qilingan onlayn buyurtmaning puli mijozga qaytariladi; komissiya olinmaydi.",
    "Balansni faqat Markaziy Admin to'ldiradi yoki tuzatadi."
  ],
  "restaurant": {
    "currentRateBps": 1250,
    "deliveredOrders": 173,
    "cancelledOrders": 22,
    "gross": 14783000,
    "settledOrders": 155,
    "commissionableBase": 13291000,
    "commission": 1661375,
    "restaurantShare": 11629625,
    "unsettledDelivered": 18,
    "refunds": 189000,
    "methods": [
      {
        "key": "cash",
        "label": "Naqd pul",
        "integrated": true,
        "deliveredOrders": 82,
        "takings": 7204000,
        "cancelledOrders": 15,
        "failedPayments": 0,
        "refunds": 0,
        "net": 7204000
      },
      {
        "key": "card",
        "label": "Karta (terminal)",
        "integrated": true,
        "deliveredOrders": 29,
        "takings": 2513000,
        "cancelledOrders": 1,
        "failedPayments": 0,
        "refunds": 0,
        "net": 2513000
      },
      {
        "key": "payme",
        "label": "Payme",
        "integrated": true,
        "deliveredOrders": 42,
        "takings": 3405000,
        "cancelledOrders": 4,
        "failedPayments": 0,
        "refunds": 45000,
        "net": 3360000
      },
      {
        "key": "click",
        "label": "Click",
        "integrated": true,
        "deliveredOrders": 20,
        "takings": 1661000,
        "cancelledOrders": 2,
        "failedPayments": 0,
        "refunds": 144000,
        "net": 1517000
      },
      {
        "key": "uzum",
        "label": "Uzum Bank",
        "integrated": false,
        "deliveredOrders": 0,
        "takings": 0,
        "cancelledOrders": 0,
        "failedPayments": 0,
        "refunds": 0,
        "net": 0
      }
    ],
    "balance": 1500500,
    "ledger": {
      "topUps": 1700000,
      "commissions": -1661375,
      "reversals": 0,
      "adjustments": -25000
    }
  },
  "ledger": [
    {
      "id": "led_5521",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -4750,
      "balanceBefore": 1505250,
      "balanceAfter": 1500500,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10309",
      "orderNumber": "TV-10309",
      "rateBps": 1250,
      "baseAmount": 38000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T13:43:00.000Z"
    },
    {
      "id": "led_5520",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -12750,
      "balanceBefore": 1518000,
      "balanceAfter": 1505250,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10326",
      "orderNumber": "TV-10326",
      "rateBps": 1250,
      "baseAmount": 102000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T13:43:00.000Z"
    },
    {
      "id": "led_5519",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -6000,
      "balanceBefore": 1524000,
      "balanceAfter": 1518000,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10298",
      "orderNumber": "TV-10298",
      "rateBps": 1250,
      "baseAmount": 48000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T13:37:00.000Z"
    },
    {
      "id": "led_5518",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -9875,
      "balanceBefore": 1533875,
      "balanceAfter": 1524000,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10322",
      "orderNumber": "TV-10322",
      "rateBps": 1250,
      "baseAmount": 79000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T11:44:00.000Z"
    },
    {
      "id": "led_5503",
      "kind": "ADJUSTMENT",
      "amount": -25000,
      "balanceBefore": 1558875,
      "balanceAfter": 1533875,
      "reversesId": null,
      "reversedBy": null,
      "orderId": null,
      "orderNumber": null,
      "rateBps": null,
      "baseAmount": null,
      "reason": "Qadoqlash materiallari (oylik)",
      "actorName": "Nilufar Saidova (Markaziy Admin)",
      "createdAt": "2026-05-15T11:00:00.000Z"
    },
    {
      "id": "led_5517",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -4000,
      "balanceBefore": 1562875,
      "balanceAfter": 1558875,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10316",
      "orderNumber": "TV-10316",
      "rateBps": 1250,
      "baseAmount": 32000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T10:21:00.000Z"
    },
    {
      "id": "led_5516",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -16250,
      "balanceBefore": 1579125,
      "balanceAfter": 1562875,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10315",
      "orderNumber": "TV-10315",
      "rateBps": 1250,
      "baseAmount": 130000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T10:20:00.000Z"
    },
    {
      "id": "led_5515",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -11875,
      "balanceBefore": 1591000,
      "balanceAfter": 1579125,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10328",
      "orderNumber": "TV-10328",
      "rateBps": 1250,
      "baseAmount": 95000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T09:55:00.000Z"
    },
    {
      "id": "led_5513",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -9750,
      "balanceBefore": 1600750,
      "balanceAfter": 1591000,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10310",
      "orderNumber": "TV-10310",
      "rateBps": 1250,
      "baseAmount": 78000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T09:35:00.000Z"
    },
    {
      "id": "led_5514",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -4500,
      "balanceBefore": 1605250,
      "balanceAfter": 1600750,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10321",
      "orderNumber": "TV-10321",
      "rateBps": 1250,
      "baseAmount": 36000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T09:30:00.000Z"
    },
    {
      "id": "led_5511",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -5125,
      "balanceBefore": 1610375,
      "balanceAfter": 1605250,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10319",
      "orderNumber": "TV-10319",
      "rateBps": 1250,
      "baseAmount": 41000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T09:28:00.000Z"
    },
    {
      "id": "led_5510",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -10250,
      "balanceBefore": 1620625,
      "balanceAfter": 1610375,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10295",
      "orderNumber": "TV-10295",
      "rateBps": 1250,
      "baseAmount": 82000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T09:05:00.000Z"
    },
    {
      "id": "led_5512",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -4625,
      "balanceBefore": 1625250,
      "balanceAfter": 1620625,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10305",
      "orderNumber": "TV-10305",
      "rateBps": 1250,
      "baseAmount": 37000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T09:02:00.000Z"
    },
    {
      "id": "led_5509",
      "kind": "RESTAURANT_COMMISSION",
      "amount": -16750,
      "balanceBefore": 1642000,
      "balanceAfter": 1625250,
      "reversesId": null,
      "reversedBy": null,
      "orderId": "ord_h10299",
      "orderNumber": "TV-10299",
      "rateBps": 1250,
      "baseAmount": 134000,
      "reason": null,
      "actorName": null,
      "createdAt": "2026-05-15T08:59:00.000Z"
    }
  ],
  "paymentStatus": {
    "methods": [
      {
        "id": "cash",
        "available": true
      },
      {
        "id": "card",
        "available": true
      }
    ],
    "catalog": [
      {
        "id": "payme",
        "available": true
      },
      {
        "id": "click",
        "available": false
      },
      {
        "id": "uzum",
        "available": false
      }
    ]
  }
};
