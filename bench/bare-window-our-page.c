/* The bare window of the shared floor, showing our interface's built files instead of its one-line
 * page: what the page itself costs a start, apart from our host. It serves the files of the folder
 * in KESTO_PAGE_DIR from disk and prints the milliseconds from main() to DOMContentLoaded, then
 * quits. Nothing else differs from the floor. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

/* Answers each "app" request from the folder on disk and times the load with a monotonic clock.
   main stores the start in t0, registers the scheme and the message handler, adds a script that
   runs before the page's own, and only then loads the page. At DOMContentLoaded that script posts
   a "ready" message; on_ready prints the time since t0 and ends the main loop, which lets main
   return. */
static struct timespec t0;
static double ms_since(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  /* The nanosecond difference may be negative and still adds up: from 1.9 s to 2.1 s gives 1000 -
     800 = 200 ms. */
  return (t.tv_sec - t0.tv_sec) * 1e3 + (t.tv_nsec - t0.tv_nsec) / 1e6;
}

static const char *media_type(const char *path) {
  const char *dot = strrchr(path, '.');
  if (!dot) return "application/octet-stream";
  if (!strcmp(dot, ".html")) return "text/html";
  if (!strcmp(dot, ".js")) return "text/javascript";
  if (!strcmp(dot, ".css")) return "text/css";
  if (!strcmp(dot, ".woff2")) return "font/woff2";
  return "application/octet-stream";
}

static void on_scheme(WebKitURISchemeRequest *request, gpointer folder) {
  const char *path = webkit_uri_scheme_request_get_path(request);
  if (!strcmp(path, "/") || !*path) path = "/index.html";
  char *file = g_build_filename(folder, path, NULL);
  gchar *bytes = NULL;
  gsize size = 0;
  GError *error = NULL;
  /* The ".." test comes first, so such a path is refused before any read and leaves error null;
     the next line then supplies the error that the request must finish with. */
  if (strstr(path, "..") || !g_file_get_contents(file, &bytes, &size, &error)) {
    if (!error) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  } else {
    /* The stream takes over bytes and releases them with g_free, so they are not freed here. */
    GInputStream *stream = g_memory_input_stream_new_from_data(bytes, (gssize)size, g_free);
    webkit_uri_scheme_request_finish(request, stream, (gint64)size, media_type(path));
    g_object_unref(stream);
  }
  g_free(file);
}

static void on_ready(WebKitUserContentManager *content, WebKitJavascriptResult *result, gpointer data) {
  printf("%.1f\n", ms_since());
  fflush(stdout);
  gtk_main_quit();
}

int main(int argc, char **argv) {
  /* Taken before gtk_init, so that the toolkit's own start counts in the result. */
  clock_gettime(CLOCK_MONOTONIC, &t0);
  const char *folder = getenv("KESTO_PAGE_DIR");
  if (!folder) return 2;
  gtk_init(&argc, &argv);
  WebKitWebContext *context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "app", on_scheme, (gpointer)folder, NULL);
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  /* Connected before the handler is registered, so no message can arrive without a listener. */
  g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_ready), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "ready");
  WebKitUserScript *script = webkit_user_script_new(
      "document.addEventListener('DOMContentLoaded', () => window.webkit.messageHandlers.ready.postMessage('x'));",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
