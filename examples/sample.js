// A sample page: creates the web control by its ProgID, hands data in in all
// four forms, takes results back, reads errors, protects a text with the
// string cipher, signs a text with a certificate chosen in the certificate
// picker and verifies it, issues the barcode pages of a document and makes
// the anti-copy mark images for a printer. Run it with scripts/run.sh, which
// also puts the sealed printer lists in the control's folder and a sample
// certificate on the machine, or with
//   build/default/bin/pagehost examples/sample.js --out out
// Results go to the output folder: page.log, results.json, the signed text
// (signed.b64), the barcode pages (barcode-page1.bmp, ...) and the mark
// images (mark1.bmp, mark2.bmp).

var results = {};

function step(name, value) {
  results[name] = value;
  pagehost.log(name + ": " + (value instanceof Uint8Array ? "[" + value.length + " bytes]" : JSON.stringify(value)));
  return value;
}

function lastError(ctl) {
  return { code: ctl.GetErrCode(), text: ctl.GetErrString() };
}

// Dialogs are answered by the page. The certificate picker (dialog 1001):
// the row of the sample certificate, its password, then OK; without that
// certificate the page closes the picker. Its message boxes: OK. The About
// box: OK, noted in the results.
var person = "홍길동()0001", password = "sample1234!";
pagehost.onDialog = function (dialog) {
  if (dialog.templateId === 1001) {
    var list, box;
    for (var i = 0; i < dialog.controls.length; i++) {
      if (dialog.controls[i].id === 203) list = dialog.controls[i];
      if (dialog.controls[i].id === 208) box = dialog.controls[i];
    }
    var row = -1;
    for (var r = 0; r < list.rows.length; r++) if (list.rows[r].indexOf(person) >= 0) row = r;
    if (row < 0) return "cancel";
    if (list.selected !== row) return 'select 203 "' + person + '"';
    if (box.text === "") return "type 208 " + JSON.stringify(password);
    return 1;
  }
  if (dialog.templateId === 1) step("dialog", dialog.caption + " / " + dialog.lines.join(" "));
  return 1;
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

// Barcode pages for a document: the data, the page options, then the pages
// back as Base64 text and as bytes. The bytes hold each page's bitmap with
// its length in front (4 bytes, most significant first), in page order.
var doc = "Certificate of residence for the sample page.\n";
var docBytes = new Uint8Array(doc.length);
for (var i = 0; i < doc.length; i++) docBytes[i] = doc.charCodeAt(i);
step("SetCreateBarcodeOption", ctl.SetCreateBarcodeOption(1200, 0, 0, 1));
step("SetBarcodeHeight", ctl.SetBarcodeHeight(0, 0));
step("SetBarcodeDataBin", ctl.SetBarcodeDataBin(docBytes));
step("ExecCreateBarcode(Base64)", ctl.ExecCreateBarcode(1, "2024-000123", "주민등록표 등본", "1쪽$2쪽$", "STXT%$"));
type = {}; value = {};
step("GetBarcodeData(Base64)", ctl.GetBarcodeData(type, value));
step("Base64 pages, characters", type.value === 1 ? value.value.length : lastError(ctl));

step("SetBarcodeDataBin", ctl.SetBarcodeDataBin(docBytes));
step("ExecCreateBarcode(bytes)", ctl.ExecCreateBarcode(2, "2024-000123", "주민등록표 등본", "1쪽$2쪽$", "STXT%$"));
type = {}; value = {};
if (step("GetBarcodeData(bytes)", ctl.GetBarcodeData(type, value)) === 0) {
  var pages = value.value, at = 0, page = 0;
  while (at + 4 <= pages.length) {
    var n = ((pages[at] << 24) | (pages[at + 1] << 16) | (pages[at + 2] << 8) | pages[at + 3]) >>> 0;
    var bitmap = pages.subarray(at + 4, at + 4 + n);
    page++;
    // Each page as a file of the output folder and as a file of the machine.
    pagehost.writeFile("barcode-page" + page + ".bmp", bitmap);
    pagehost.saveFile("C:\\barcode-page" + page + ".bmp", bitmap);
    step("barcode page " + page + ", bytes", bitmap.length);
    at += 4 + n;
  }
} else {
  step("error after GetBarcodeData", lastError(ctl));
}
// Codemint writes page records to files, never page images: with the
// control's profile (images on) the file output is refused with its reply.
step("SetBarcodeDataBin", ctl.SetBarcodeDataBin(docBytes));
step("SetBarcodeResultPath", ctl.SetBarcodeResultPath("C:\\barcode-page1.bin$C:\\barcode-page2.bin$"));
step("ExecCreateBarcode(files)", ctl.ExecCreateBarcode(3, "2024-000123", "주민등록표 등본", "1쪽$2쪽$", "STXT%$"));
step("error after ExecCreateBarcode(files)", lastError(ctl));

// Signing: the document as data, signed with the certificate chosen in the
// picker and handed back as Base64 text; then verified (the sample CA
// publishes no CRL, so the revocation check is off) and its signer's fields
// read.
step("SetDataBin(to sign)", ctl.SetDataBin(docBytes));
if (step("ExecSign", ctl.ExecSign(1, 1, "", "", "")) === 0) {
  type = {}; value = {};
  step("GetData(signed)", ctl.GetData(type, value));
  var signedText = value.value;
  pagehost.writeFile("signed.b64", signedText);
  step("SetContextOption(no CRL)", ctl.SetContextOption("sign_rx.ini", 1, 0, 1, 1));
  step("SetDataBase64(signed)", ctl.SetDataBase64(signedText));
  step("ExecVerify", ctl.ExecVerify(2, 1));
  type = {}; value = {};
  step("GetData(verified)", ctl.GetData(type, value));
  var same = value.value.length === docBytes.length;
  for (var k = 0; same && k < docBytes.length; k++) same = value.value[k] === docBytes[k];
  step("verified content is the document", same);
  step("SetSignedDataBase64", ctl.SetSignedDataBase64(signedText));
  var field = {};
  ctl.ExecGetInfoFromSignedData(5, field);
  step("signer", field.value);
  ctl.ExecGetInfoFromSignedData(25, field);
  step("signing time", field.value);
} else {
  step("error after ExecSign", lastError(ctl));
}

// Printers: which are qualified for the anti-copy marks, and the two mark
// images for one that is. An empty list path reads the lists in the
// control's folder.
step("IsSupportPrinter(listed)", ctl.IsSupportPrinter("", "Samsung ML-2160 Series"));
step("IsSupportPrinter(not listed)", ctl.IsSupportPrinter("", "Generic / Text Only"));
step("IsSupportPrinter(1200 dpi)", ctl.IsSupportPrinter("", "Canon iR-ADV C5235"));
var mark1 = {}, mark2 = {}, mark3 = {};
if (step("CreateCopyProtectionMark", ctl.CreateCopyProtectionMark("", "Samsung ML-2160 Series", mark1, mark2, mark3)) === 0) {
  pagehost.writeFile("mark1.bmp", mark1.value);
  pagehost.writeFile("mark2.bmp", mark2.value);
  step("mark images, bytes", [mark1.value.length, mark2.value.length, mark3.value.length]);
} else {
  step("error after CreateCopyProtectionMark", lastError(ctl));
}
step("CreateCopyProtectionMark(not listed)", ctl.CreateCopyProtectionMark("", "Generic / Text Only", mark1, null, null));
step("error after CreateCopyProtectionMark(not listed)", lastError(ctl));

pagehost.writeFile("results.json", JSON.stringify(results, null, 2) + "\n");
pagehost.log("done");
