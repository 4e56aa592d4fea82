#include "app/video_layer.h"

#include "media/frame_grabber.h"

VideoLayer VideoLayer::available() {
    VideoLayer layer;
    layer.thumbnail = FrameGrabber::thumbnail;
    return layer;
}
