// A real COM client, run by Wine's cscript: creates "Veltrane.Application", says so, holds it
// until the test asks for its release, releases it, says so, and ends when told to.
//   cscript //nologo automation_client.js FOLDER WINDOW_PROBE
// FOLDER (a Windows path) is where both sides leave their marks: "created", "release",
// "released", "end". Waiting is left to window_probe's "await" (run to its end): this script
// host has no working sleep under Wine.
var folder = WScript.Arguments(0);
var probe = WScript.Arguments(1);
var files = new ActiveXObject("Scripting.FileSystemObject");
var shell = new ActiveXObject("WScript.Shell");
function mark(name) {
  var file = files.CreateTextFile(folder + "\\" + name, true);
  file.WriteLine(name);
  file.Close();
}
function await_mark(name) {
  if (shell.Run("\"" + probe + "\" await 600 \"" + folder + "\\" + name + "\"", 0, true) != 0)
    throw new Error("no mark " + name);
}
var veltrane = new ActiveXObject("Veltrane.Application");
mark("created");
await_mark("release");
veltrane = null;
CollectGarbage();
mark("released");
await_mark("end");
