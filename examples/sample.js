// A sample page: creates the web control by its ProgID, hands data in in all
// four forms, takes results back, reads errors and protects a text with the
// string cipher. Run it with
//   build/default/bin/pagehost examples/sample.js --out out
// Results go to the output folder: page.log and results.json.

var results = {};

function step(name, value) {
  results[name] = value;
  pagehost.log(name + ": " + (value instanceof Uint8Array ? "[" + value.length + " bytes]" : JSON.stringify(value)));
  return value;
}

function lastError(ctl) {
  return { code: ctl.GetErrCode(), text: ctl.GetErrString() };
}

// The About box is answered by the page.
pagehost.onDialog = function (dialog) {
  step("dialog", dialog.caption + " / " + dialog.lines.join(" "));
  return "OK";
};

var ctl = new ActiveXObject("WEBAGENT.WebAgentCtrl.1");
ctl.AboutBox();

// Data in: Base64 text, byte array, file and hexadecimal text.
step("SetDataBase64", ctl.SetDataBase64("7ZWc6riA"));
step("SetDataBin", ctl.SetDataBin(new Uint8Array([0x30, 0x82, 0x01, 0x0a])));
// Paths name files of the machine (drive C: is the folder "c" of its root).
pagehost.saveFile("C:\\input.txt", "data handed over as a file\n");
step("SetDataPath", ctl.SetDataPath("C:\\input.txt"));
step("SetCertDataHex", ctl.SetCertDataHex("3082010a"));
step("SetSignedDataBase64", ctl.SetSignedDataBase64("MIIBCg=="));
step("SetOrgDataBin", ctl.SetOrgDataBin(new Uint8Array(0)));
step("SetBarcodeDataBase64", ctl.SetBarcodeDataBase64("YmFyY29kZQ=="));

// Refused input and the error it leaves.
step("SetCertDataHex(odd)", ctl.SetCertDataHex("308"));
step("error after odd hex", lastError(ctl));
step("SetDataPath(missing)", ctl.SetDataPath("C:\\no-such-file"));
step("error after missing file", lastError(ctl));

// Result paths: set after the data, as the data setters empty them.
step("SetResultPath", ctl.SetResultPath("C:\\result.bin"));
step("SetBarcodeResultPath", ctl.SetBarcodeResultPath("C:\\barcode.bin"));
step("SetContextOption", ctl.SetContextOption("sign_rx.ini", 1, 1, 1, 0));

// Results are taken back with GetData; until a flow has produced one there
// is nothing to hand out.
var type = {}, value = {};
step("GetData", ctl.GetData(type, value));
step("GetData type", type.value);
step("error after GetData", lastError(ctl));

// Methods whose flows are not part of this build answer "member not found".
try {
  ctl.ExecSign(1, 0, "", "", "");
  step("ExecSign", "unexpected success");
} catch (e) {
  step("ExecSign", String(e.message));
}

// The string cipher round trip.
var key = "PAGE-KEY";
var secret = "비밀번호 1234";
var sealed = step("ExecEncrypt", ctl.ExecEncrypt(key, secret));
step("ExecDecrypt", ctl.ExecDecrypt(key, sealed));
step("round trip", ctl.ExecDecrypt(key, sealed) === secret);
step("ExecDecrypt(other key)", ctl.ExecDecrypt("OTHER-KEY", sealed));
step("error after other key", lastError(ctl));

// The selection cache stays off until the page switches it on.
ctl.SetSelectCertOption(5);
ctl.SetSelectCertOption(0);

pagehost.writeFile("results.json", JSON.stringify(results, null, 2) + "\n");
pagehost.log("done");
