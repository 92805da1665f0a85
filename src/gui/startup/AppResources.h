#pragma once

#include <QString>

class QIcon;

// The pictures compiled into the program (resources/miltona.qrc): the intro window's title
// picture and the application icon. They live in the executable so that neither can go missing.
namespace AppResources {

// Registers the compiled resources. They sit in a static library, whose registration the linker
// would otherwise drop; safe to call more than once.
void init();

QString introPicture(); // 1024 x 768 JPEG
QIcon applicationIcon();

} // namespace AppResources
