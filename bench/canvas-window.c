/* The floor for the world's frame rate: a bare WebKitGTK window (as the shared bare-window) whose page
 * holds only a full-window WebGL2 canvas, cleared and drawn every animation frame. The canvas's
 * drawing buffer is WIDTHxHEIGHT from the command line (default 1280x820), stretched over the window.
 * The page counts its frames from 3 s to 7 s and prints "cpu-start", "cpu-end" and "fps N WxH" on
 * standard output for the bench script, which reads the process tree's CPU in between; it reads them a
 * moment late, so the window quits 1.5 s later. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>

static const char *PAGE =
  "<!doctype html><html><head><style>html,body{margin:0;height:100%;background:#07080b;overflow:hidden}"
  "canvas{position:absolute;inset:0;width:100%;height:100%}</style></head><body><canvas></canvas><script>"
  "const say = (t) => window.webkit.messageHandlers.say.postMessage(String(t));"
  "const size = location.search.slice(1).split('x').map(Number);"
  "const canvas = document.querySelector('canvas');"
  "canvas.width = size[0] || 1280; canvas.height = size[1] || 820;"
  "const gl = canvas.getContext('webgl2', { antialias: false });"
  "const shader = (type, text) => { const s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; };"
  "const program = gl.createProgram();"
  "gl.attachShader(program, shader(gl.VERTEX_SHADER, '#version 300 es\\nuniform float t;"
  "void main(){float a=t+float(gl_VertexID)*2.094;gl_Position=vec4(0.6*cos(a),0.6*sin(a),0,1);}'));"
  "gl.attachShader(program, shader(gl.FRAGMENT_SHADER, '#version 300 es\\nprecision mediump float;out vec4 c;"
  "void main(){c=vec4(0.5,0.9,0.7,1);}'));"
  "gl.linkProgram(program); gl.useProgram(program);"
  "const t = gl.getUniformLocation(program, 't');"
  "let frames = 0;"
  "const draw = (now) => { frames++; gl.viewport(0, 0, canvas.width, canvas.height);"
  "  gl.clearColor(0.03, 0.03, 0.04, 1); gl.clear(gl.COLOR_BUFFER_BIT);"
  "  gl.uniform1f(t, now / 1000); gl.drawArrays(gl.TRIANGLES, 0, 3); requestAnimationFrame(draw); };"
  "requestAnimationFrame(draw);"
  "setTimeout(() => { const from = frames, at = performance.now(); say('cpu-start');"
  "  setTimeout(() => { say('cpu-end');"
  "    say(`fps ${((frames - from) * 1000 / (performance.now() - at)).toFixed(1)} ${canvas.width}x${canvas.height}`);"
  "    setTimeout(() => say('quit'), 1500); }, 4000); }, 3000);"
  "</script></body></html>";

static void on_scheme(WebKitURISchemeRequest *req, gpointer data) {
  GInputStream *s = g_memory_input_stream_new_from_data(PAGE, -1, NULL);
  webkit_uri_scheme_request_finish(req, s, -1, "text/html");
  g_object_unref(s);
}
static void on_say(WebKitUserContentManager *m, WebKitJavascriptResult *r, gpointer data) {
  char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(r));
  if (g_strcmp0(text, "quit") == 0) gtk_main_quit();
  else printf("%s\n", text);
  fflush(stdout);
  g_free(text);
}
int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext *ctx = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(ctx, "app", on_scheme, NULL, NULL);
  WebKitUserContentManager *ucm = webkit_user_content_manager_new();
  g_signal_connect(ucm, "script-message-received::say", G_CALLBACK(on_say), NULL);
  webkit_user_content_manager_register_script_message_handler(ucm, "say");
  GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 1280, 820);
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(ucm);
  gtk_container_add(GTK_CONTAINER(win), view);
  char *uri = g_strdup_printf("app://localhost/index.html?%s", argc > 1 ? argv[1] : "1280x820");
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
