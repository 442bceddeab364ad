// A real COM client, run by Wine's cscript: creates "Veltrane.Application", says so, holds it
// until the test asks for its release, releases it, says so, and ends when told to.
//   cscript //nologo automation_client.js FOLDER
// FOLDER (a Windows path) is where both sides leave their marks: "created", "release",
// "released", "end".
var folder = WScript.Arguments(0);
var files = new ActiveXObject("Scripting.FileSystemObject");
function mark(name) {
  var file = files.CreateTextFile(folder + "\\" + name, true);
  file.WriteLine(name);
  file.Close();
}
function await_mark(name) {
  while (!files.FileExists(folder + "\\" + name)) WScript.Sleep(50);
}
var veltrane = new ActiveXObject("Veltrane.Application");
mark("created");
await_mark("release");
veltrane = null;
CollectGarbage();
mark("released");
await_mark("end");
