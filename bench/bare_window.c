/* The baseline for bench/startup and bench/idle_cpu: a bare GTK window with a WebKitGTK view
 * that loads a one-line page, which posts one script message on load. On that message it prints
 *   FIRST_MESSAGE since_main_ms=<ms> monotonic_ns=<clock>
 * (CLOCK_MONOTONIC; since_main_ms counts from main's entry) and keeps running.
 * With --ticking the page also shows the time in one line renewed every second, and the view
 * draws without GPU compositing as the program's does: the least any page that shows seconds
 * costs (bench/idle_cpu's second anchor). With --no-compositing the one-line page is drawn the
 * same way, without GPU compositing (bench/startup's second anchor: the same drawing work as the
 * program's window).
 * Built with the benchmarks: the target tavrena-bench-bare-window of bench/CMakeLists.txt. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

static long long monotonic_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static long long main_ns;

static void on_message(WebKitUserContentManager* manager, gpointer result, gpointer data) {
  static gboolean seen = FALSE;
  (void)manager;
  (void)result;
  (void)data;
  if (seen) return;
  seen = TRUE;
  long long now = monotonic_ns();
  printf("FIRST_MESSAGE since_main_ms=%.1f monotonic_ns=%lld\n", (double)(now - main_ns) / 1e6, now);
  fflush(stdout);
}

int main(int argc, char** argv) {
  main_ns = monotonic_ns();
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "cannot open display\n");
    return 1;
  }
  const gboolean ticking = argc > 1 && strcmp(argv[1], "--ticking") == 0;
  const gboolean no_compositing = ticking || (argc > 1 && strcmp(argv[1], "--no-compositing") == 0);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  if (no_compositing) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  const char* page = "<script>addEventListener('load',()=>webkit.messageHandlers.bench.postMessage(1))</script>";
  const char* ticking_page =
      "<p id=t style='font:bold 44px sans-serif'></p><script>"
      "const tick=()=>{t.textContent=new Date().toLocaleTimeString('en-GB');"
      "setTimeout(tick,1005-Date.now()%1000)};tick();"
      "addEventListener('load',()=>webkit.messageHandlers.bench.postMessage(1))</script>";
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), ticking ? ticking_page : page, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
