// Voxgrid images: the page's document, settings and request items go to the
// GoVQMaker engine, whose image list the control keeps until the next run or
// its own end; the page fetches single images as byte arrays.
#include <cstdint>

#include "ControlErrors.h"
#include "GoVQMaker.h"
#include "CWebAgentCtrl.h"

int32_t CWebAgentCtrl::ExecCreateVoxgrid(const VARIANT&, BSTR, int32_t, int32_t, VARIANT*) {
  // Kept for pages written against the single-image call: it makes nothing.
  return 0;
}

void CWebAgentCtrl::ReleaseVoxgrid() {
  if (voxgrid_list_) Free_VQImageInfo(&voxgrid_list_);
  voxgrid_list_ = nullptr;
  voxgrid_count_ = 0;
  err_code_ = 0;
  err_text_.clear();
}

int32_t CWebAgentCtrl::ExecCreateVoxgridEx(const VARIANT& doc, const VARIANT& xml, const VARIANT& req_items,
                                           int32_t* image_count) {
  ReleaseVoxgrid();
  ControlBuffer inputs[3];
  const VARIANT* const given[3] = {&doc, &xml, &req_items};
  for (int i = 0; i < 3; ++i)
    if (!CopyByteArray(*given[i], &inputs[i])) return Fail(ctl_err::kBadArgument);

  const int result = DoCreateVOXGRIDArrayArray(
      inputs[0].data(), static_cast<int>(inputs[0].size()), inputs[1].data(), static_cast<int>(inputs[1].size()),
      inputs[2].data(), static_cast<int>(inputs[2].size()), &voxgrid_list_, &voxgrid_count_);
  if (result != VOXGRID_OK) {
    // Whatever the engine left behind is released, so that no half list can
    // be fetched after a failed run.
    if (voxgrid_list_) Free_VQImageInfo(&voxgrid_list_);
    voxgrid_list_ = nullptr;
    voxgrid_count_ = 0;
    return FailWith(result, ctl_err::VoxgridText());
  }
  // A list with no records, or a count with no list, names no image.
  if (!voxgrid_list_ || voxgrid_count_ < 0) voxgrid_count_ = 0;
  if (image_count) *image_count = voxgrid_count_;
  return 0;
}

int32_t CWebAgentCtrl::GetVoxgridData(int16_t index, VARIANT* result) {
  if (index < 0 || index >= voxgrid_count_ || !voxgrid_list_) return Fail(ctl_err::kNoOutput);
  if (!result) return Fail(ctl_err::kBadArgument);
  const _VQ_IMAGE_INFO& image = voxgrid_list_[index];
  if (image.nImageLength < 0 || (image.nImageLength > 0 && !image.pImageData)) return Fail(ctl_err::kNoOutput);
  // The page's VARIANT is only replaced once the new array exists.
  VARIANT made = MakeBytesVariant(image.pImageData, static_cast<size_t>(image.nImageLength));
  if (made.vt == VT_EMPTY) return Fail(ctl_err::kBadArgument);
  VariantClear(result);
  *result = made;
  return 0;
}
