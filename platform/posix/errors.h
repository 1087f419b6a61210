// errno values as the Status a Win32 call would have given.
#pragma once

#include <errno.h>

#include "platform/platform.h"

namespace platform::posix {

inline Status StatusFromErrno(int error) {
  switch (error) {
    case 0:
      return Status::kOk;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return Status::kNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case ETXTBSY:
    case EROFS:
    case EISDIR:  // DeleteFileA or CreateFileA on a folder: ERROR_ACCESS_DENIED
    case EWOULDBLOCK:  // a lock of another handle: a sharing violation
      return Status::kAccessDenied;
    case EEXIST:
      return Status::kAlreadyExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Status::kDiskFull;
    default:
      return Status::kFailed;
  }
}

}  // namespace platform::posix
