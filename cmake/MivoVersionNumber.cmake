# The one place of the version number: major.minor.patch.build. Both the Linux build and the
# Windows host read it before their project() call.
set(MIVO_VERSION 1.0.32.33)
