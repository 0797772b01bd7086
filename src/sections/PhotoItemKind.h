// What a photo-map item is: a photo on disk, or a web link to a picture or a video.
#pragma once

enum class PhotoItemKind { Photo, UrlPicture, UrlVideo };
