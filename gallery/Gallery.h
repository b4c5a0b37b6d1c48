// The image viewer of one gallery: one picture at a time over the whole canvas, the gallery's name in
// a title bar, the image's title and description at the bottom, arrows to the neighbours, a back
// button and, for images with a 3D view, the "3D" button that opens the 3D screen on the image's
// findings. Swipes page through the images (wrapping around), pinch zooms, a drag pans the zoomed
// picture, a tap hides or shows the description.
#pragma once

#include "gallery/GalleryPicture.h"
#include "shell/Img.h"
#include "shell/TolmiraDialog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sarnevo {

class Gallery : public TolmiraDialog {
public:
    // Pictures are designed for a 1024 x 768 area.
    static constexpr int imgWidth = 1024, imgHeight = 768;
    static constexpr double imgRatio = 1.3333333333333333;

    // A pinch zooms only while a finger moves faster than this (screen pixels per second).
    float minPinchSpeed = 2;
    float speedTouch0 = 0, speedTouch1 = 0;
    float zoomFactor = 1; // never below 1; exactly 1 = not zoomed
    float touchDelta = 0;
    engine::Vector2 prevDist{0, 0}, curDist{0, 0};
    // Pan of the zoomed picture, or the centring of the unzoomed one (canvas units).
    int offsetX = 0, offsetY = 0;
    int zoomedWidth = imgWidth, zoomedHeight = imgHeight;
    bool showDescr = true;
    engine::Vector2 swipeStartPosition{0, 0}; // canvas units
    float swipeStartTime = 0;
    bool descrShowFlipped = false; // the current touch was handled at its end
    float fTitleHeight = 0;
    std::string galleryName;
    bool bShowWaitMsg = false;
    std::shared_ptr<engine::Texture2D> t; // the picture shown; none for a placeholder
    std::string sOldImageFile;            // the file t shows

    // The open gallery; survive the change to the head scene so that the viewer reopens there.
    inline static int pos = 0;
    inline static std::vector<Img> listImages;
    inline static bool buildImageList = true;
    inline static bool initialTouch = true; // ignore touches until every finger has left

    // Also tells the 3D screen to have the viewer ignore the touches still down when it returns here.
    void Awake() override;
    void Show(Gui* g, const std::string& activeGallery, const std::string& paramGalleryName);
    void GetImageList(const std::string& activeGallery);
    void NextImage();
    void PrevImage();
    void ShowImage(const std::string& imageFile);
    void ShowGalleryName();
    void ShowDescription();
    void ShowNavButtons();
    void ShowBackButton();
    void Show3DButton();

    // Where the picture (or its placeholder) was drawn in the last pass, canvas units.
    engine::Rect pictureRect;
    // The fit scale of the last pass: canvas units per picture pixel when not zoomed.
    double fitScale = 1;
    GalleryPicture::Loader& loader() { return loader_; }

private:
    void HandleTouches();
    void TakePicture(const std::string& imageFile);
    void PrepareNeighbours();
    void DrawPlaceholder(const engine::Rect& r);

    GalleryPicture::Loader loader_;
    bool hasPicture_ = false;  // t and sOldImageFile hold the picture of a file (or its placeholder)
    int touchFrame_ = -1;      // the frame whose touches were handled
    std::string missingTitle_; // the title a placeholder shows
    std::string descrText_;    // the description box's text, for descrFor_
    std::string descrFor_;
    std::optional<engine::GUIStyle> descrStyle_, arrowStyle_, backStyle_, placeholderStyle_;
    std::shared_ptr<engine::Texture2D> placeholderTexture_;
};

} // namespace sarnevo
