// The steered mode, for the end-to-end walk: the sample restaurant and its staff with no order
// waiting at start and nothing happening on its own. The test drives it through standard input,
// one command a line, and reads one JSON answer a line on standard output ({"ok":true,...} or
// {"ok":false,"error":"..."}); the first line says it is ready ({"ok":true,"ready":ORIGIN,...}).
// It ends on "quit", at the end of its input, or on SIGINT/SIGTERM.
//
//   order [delivery|pickup]   adds a new waiting order (no stream frame) → id, orderNumber, deliveryType
//   frame [REASON]            sends the "refresh" frame (reason "order" by default) to every open stream
//   place [delivery|pickup]   order, then its frame
//   orders N STATUS           adds N orders (up to 5,000) of STATUS placed now (no stream frame) → ids,
//                             total: the orders the platform holds
//   cancel-waiting            every waiting order is cancelled (by its customer), then the frame →
//                             cancelled: how many
//   courier ID                the courier of the delivery order ID, made ready, moves it one step on
//                             (picked up, on the way to the customer, delivered), then the frame →
//                             status: its new status
//   customer-cancel ID        the order's customer cancels it (while it waits or is only confirmed),
//                             then the frame → cancelled: whether it was
//   delay-move STATUS SECONDS [ID]
//                             the next move to STATUS (of order ID; without one, of any order) is
//                             carried out and answered SECONDS late (the desk may give up first)
//   hold-move STATUS [ID]     the next move to STATUS waits until release-moves (a frozen platform),
//                             then is carried out and answered
//   drop-move STATUS [ID] [made-later]
//                             the next move to STATUS gets no answer (its connection closes) and is
//                             never carried out; with made-later it is carried out at release-moves
//   fail-move STATUS HTTP [ID]
//                             the next move to STATUS is answered HTTP (400-599) and not carried out
//   release-moves             the moves held now go on → released: how many
//   moves ID                  → statuses: the status each move of that order asked for, in order
//   outage STATUS             every API request is answered STATUS (500-599) until end-outage
//   end-outage                ends the outage, and with it every other scripted answer (refused
//                             streams, failing older pages, moves steered and not yet made)
//   streams                   → open: the number of open live-events streams
//   wait-streams N SECONDS    waits until N streams are open → open, reached
//   drop-streams              breaks every open stream's connection
//   refuse-streams STATUS     answers every new stream request with STATUS until accept-streams
//   accept-streams            ends refuse-streams
//   fail-older-pages STATUS   answers every older page of the order list with STATUS (400-599)
//                             until heal-older-pages
//   heal-older-pages          ends fail-older-pages
//   revoke-sessions           every session ends; requests with them are answered 401
//   sessions                  → valid: the number of sessions still valid
//   get-order ID              → order: the record, or null
//   count METHOD PATH         → count: the requests received with that method and path (a PATH
//                             with a query: whose target starts with it)
//   offer-update VERSION FILE SIGNATURE
//                             the update endpoint offers VERSION, the package FILE (read now) with
//                             SIGNATURE at /downloads/Tavrena-Restaurant, in place of every other
//                             scripted answer → url
//   menu-dishes N             adds copies of the sample dishes (each with a photo of its own) until
//                             the menu holds N → dishes
//   menu-food ID              → food: the dish record, or null
//   menu-food-named NAME…     → food: the dish of that name (the words joined by spaces), or null
//   menu-media ID             → bytes, contentType, thumbBytes: the stored photo, or media null
//   addons FOOD-ID            → editor: the dish's add-on state as the platform answers it
//   finance PERIOD            → report, finance, balance: the sales report and the finance page of
//                             PERIOD as the routes answer them, and the current balance
//   report-workbook PERIOD    → name, bytes, sha256: the workbook the export route serves for PERIOD
//                             (PERIOD: preset=NAME, or from=YYYY-MM-DD [to=YYYY-MM-DD])
//   quit
#pragma once

#include "platform_double.hpp"
#include "stop_signal.hpp"

namespace tavrena::platform_program {

// Takes away the orders that wait at start: the test places every new order.
void clear_waiting_orders(testing::PlatformDouble& platform);
// Answers the commands on standard input until "quit", the end of input or a stop signal.
void run_steered(testing::PlatformDouble& platform, const StopSignal& stop);

}  // namespace tavrena::platform_program
