// A sample page that calls every method of the web control: it creates the
// control by its ProgID, hands data in in all their forms, takes results
// back, reads errors, protects a text with the string cipher, signs a text
// with a certificate chosen in the certificate picker and with one named by
// its files, verifies it and reads the certificates' fields, envelopes a
// file and opens it again with named and chosen certificates, issues the
// barcode pages of a document, makes the anti-copy mark images for a printer,
// asks for the printer settings and the list download, enciphers a file
// through both cipher libraries and makes Voxgrid images. Run it with
// scripts/run.sh, which also puts the sealed printer lists in the control's
// folder and a sample certificate on the machine, or with
//   build/default/bin/pagehost examples/sample.js --out out
// Without them the calls that need them fail, and the page logs their errors.
// Results go to the output folder: page.log, results.json, the signed text
// (signed.b64), the barcode pages (barcode-page1.bmp, ...), the mark images
// (mark1.bmp, mark2.bmp), the enciphered file (input.0.enc, input.1.enc) and
// the Voxgrid images (voxgrid1.bmp, ...).

var results = {};

function step(name, value) {
  results[name] = value;
  pagehost.log(name + ": " + (value instanceof Uint8Array ? "[" + value.length + " bytes]" : JSON.stringify(value)));
  return value;
}

function lastError(ctl) {
  return { code: ctl.GetErrCode(), text: ctl.GetErrString() };
}

// Dialogs are answered by the page. The certificate picker (dialog 1001)
// and the control's certificate dialogs (221, 224): the row of the sample
// certificate, its password where asked, then OK; without that certificate
// the page closes the dialog. Its message boxes: OK. The About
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
  if (dialog.templateId === 221 || dialog.templateId === 224) {
    var certs, typed;
    for (var j = 0; j < dialog.controls.length; j++) {
      if (dialog.controls[j].id === 206) certs = dialog.controls[j];
      if (dialog.controls[j].id === 213) typed = dialog.controls[j];
    }
    var mine = -1;
    for (var m = 0; m < certs.rows.length; m++) if (certs.rows[m].indexOf(person) >= 0) mine = m;
    if (mine < 0) return "취소";
    if (certs.selected !== mine) return 'select 206 "' + person + '"';
    if (typed && typed.text === "") return "type 213 " + JSON.stringify(password);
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
step("SetOrgDataBase64", ctl.SetOrgDataBase64("7ZWc6riA"));
step("SetOrgDataPath", ctl.SetOrgDataPath("C:\\input.txt"));
step("SetBarcodeDataPath", ctl.SetBarcodeDataPath("C:\\input.txt"));
step("SetSignedDataBin", ctl.SetSignedDataBin(new Uint8Array([0x30, 0x03, 0x02, 0x01, 0x01])));
step("SetSignedDataHex", ctl.SetSignedDataHex("3003020101"));
step("SetCertDataBase64", ctl.SetCertDataBase64("MAMCAQE="));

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
var signedText = "";
if (step("ExecSign", ctl.ExecSign(1, 1, "", "", "")) === 0) {
  type = {}; value = {};
  step("GetData(signed)", ctl.GetData(type, value));
  signedText = value.value;
  pagehost.writeFile("signed.b64", signedText);
} else {
  step("error after ExecSign", lastError(ctl));
}
step("SetContextOption(no CRL)", ctl.SetContextOption("sign_rx.ini", 1, 0, 1, 1));
step("SetDataBase64(signed)", ctl.SetDataBase64(signedText));
if (step("ExecVerify", ctl.ExecVerify(2, 1)) === 0) {
  type = {}; value = {};
  step("GetData(verified)", ctl.GetData(type, value));
  var same = value.value.length === docBytes.length;
  for (var k = 0; same && k < docBytes.length; k++) same = value.value[k] === docBytes[k];
  step("verified content is the document", same);
} else {
  step("error after ExecVerify", lastError(ctl));
}
step("SetSignedDataBase64", ctl.SetSignedDataBase64(signedText));
var field = {};
step("ExecGetInfoFromSignedData(signer)", ctl.ExecGetInfoFromSignedData(5, field));
step("signer", field.value);
step("ExecGetInfoFromSignedData(signing time)", ctl.ExecGetInfoFromSignedData(25, field));
step("signing time", field.value);

// Signing without a dialog, with the certificate and key files the page
// names (the sample certificate's), and that certificate's own fields.
var certFolder = "C:\\Program Files\\NVL\\PSE\\MyCert\\cn=hong()0001,ou=personal,o=SampleCA,c=KR";
step("SetDataBin(to sign hidden)", ctl.SetDataBin(docBytes));
if (step("ExecSignHidden", ctl.ExecSignHidden(1, 1, certFolder + "\\signCert.der", certFolder + "\\signPri.key",
                                              password, "")) === 0) {
  type = {}; value = {};
  step("GetData(signed hidden), characters", ctl.GetData(type, value) === 0 ? value.value.length : lastError(ctl));
} else {
  step("error after ExecSignHidden", lastError(ctl));
}
var certBytes = new Uint8Array(0);
try { certBytes = pagehost.readFile(certFolder + "\\signCert.der"); } catch (e) { }
step("SetCertDataBin", ctl.SetCertDataBin(certBytes));
if (step("ExecGetInfoFromCert(subject)", ctl.ExecGetInfoFromCert(5, field)) === 0) {
  step("certificate subject", field.value);
} else {
  step("error after ExecGetInfoFromCert", lastError(ctl));
}

// Enveloping and opening: the input file enveloped for the sample
// certificate's key-management certificate named by its file, and opened
// again with its files and password; then the same with the certificate
// chosen in the control's dialogs (the recipient dialog 221, the
// own-certificate dialog 224, which asks for the password).
var envelopeOf = "C:\\input.env";
step("ExecEnvelop", ctl.ExecEnvelop(certFolder + "\\kmCert.der", 0, "C:\\input.txt", envelopeOf));
step("SetDataPath(enveloped)", ctl.SetDataPath(envelopeOf));
if (step("ExecDevelop", ctl.ExecDevelop(2, certFolder + "\\kmCert.der", certFolder + "\\kmPri.key", password,
                                        "")) === 0) {
  type = {}; value = {};
  step("GetData(opened), bytes", ctl.GetData(type, value) === 0 ? value.value.length : lastError(ctl));
} else {
  step("error after ExecDevelop", lastError(ctl));
}
step("ExecEnvelopSelectCert", ctl.ExecEnvelopSelectCert(0, "C:\\input.txt", envelopeOf));
step("SetDataPath(enveloped for the chosen)", ctl.SetDataPath(envelopeOf));
if (step("ExecDevelopSelectCert", ctl.ExecDevelopSelectCert(1)) === 0) {
  type = {}; value = {};
  step("GetData(opened), Base64", ctl.GetData(type, value) === 0 ? value.value : lastError(ctl));
} else {
  step("error after ExecDevelopSelectCert", lastError(ctl));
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

// Printer settings for the marks, changed and put back, and the list
// download. On this machine they go through the elevated server; without
// it (or without the printer) the page reads the error. The list server
// address and the version come enciphered under the page's key text; a
// version that is installed already needs no download.
step("ExchangePrinterInfo", ctl.ExchangePrinterInfo("Samsung ML-2160", "Samsung ML-2160 Series"));
step("error after ExchangePrinterInfo", lastError(ctl));
step("RestorePrinterInfo", ctl.RestorePrinterInfo("Samsung ML-2160", "Samsung ML-2160 Series"));
step("error after RestorePrinterInfo", lastError(ctl));
var listKey = "LIST-KEY";
step("ExecInit", ctl.ExecInit(ctl.ExecEncrypt(listKey, "http://127.0.0.1:1/lists"),
                              ctl.ExecEncrypt(listKey, "20101022"), listKey));
step("error after ExecInit", lastError(ctl));

// The file cipher: a file enciphered under a key text and deciphered back,
// through the crypto core (mode 0) and the government PKI library (mode 1).
// A file deciphers only in the mode that enciphered it.
var original = pagehost.readFile("C:\\input.txt");
for (var mode = 0; mode <= 1; mode++) {
  var enc = "C:\\input." + mode + ".enc", dec = "C:\\input." + mode + ".txt";
  step("ExecEncryptFile(mode " + mode + ")", ctl.ExecEncryptFile(mode, "파일 키", "C:\\input.txt", enc));
  step("ExecDecryptFile(mode " + mode + ")", ctl.ExecDecryptFile(mode, "파일 키", enc, dec));
  var back = pagehost.readFile(dec), alike = back.length === original.length;
  for (var b = 0; alike && b < back.length; b++) alike = back[b] === original[b];
  step("file cipher round trip, mode " + mode, alike);
  pagehost.writeFile("input." + mode + ".enc", pagehost.readFile(enc));
}
step("ExecDecryptFile(missing)", ctl.ExecDecryptFile(0, "파일 키", "C:\\no-such-file", "C:\\out.txt"));
step("error after ExecDecryptFile(missing)", lastError(ctl));

// Voxgrid images: one per page of the document (pages end with a form
// feed), fetched one by one. The single-image call is kept for older pages
// and makes nothing.
function bytesOf(text) {
  var out = new Uint8Array(text.length);
  for (var i = 0; i < text.length; i++) out[i] = text.charCodeAt(i) & 0xff;
  return out;
}
var unused = {};
step("ExecCreateVoxgrid", ctl.ExecCreateVoxgrid(docBytes, "EV-1", 1, 1, unused));
var imageCount = {};
step("ExecCreateVoxgridEx", ctl.ExecCreateVoxgridEx(bytesOf("Page one of the record.\fPage two.\f"),
                                                    bytesOf("<voxgrid dpi='600'/>"), bytesOf("REC-7"), imageCount));
for (var v = 0; v < (imageCount.value || 0); v++) {
  var image = {};
  if (step("GetVoxgridData(" + v + ")", ctl.GetVoxgridData(v, image)) === 0)
    pagehost.writeFile("voxgrid" + (v + 1) + ".bmp", image.value);
}
var beyond = {};
step("GetVoxgridData(past the end)", ctl.GetVoxgridData(imageCount.value || 0, beyond));
step("error after GetVoxgridData", lastError(ctl));

pagehost.writeFile("results.json", JSON.stringify(results, null, 2) + "\n");
pagehost.log("done");
