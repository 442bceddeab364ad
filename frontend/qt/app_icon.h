// The application icon, from the program's resources, in every size that is kept there.
#pragma once

#include <QIcon>

QIcon veltrane_icon();
