#include "gui/startup/AppResources.h"

#include <QIcon>

using namespace Qt::Literals::StringLiterals;

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so it is called from here.
static void registerMiltonaResources()
{
    Q_INIT_RESOURCE(miltona);
}

void AppResources::init()
{
    static const bool registered = [] {
        registerMiltonaResources();
        return true;
    }();
    Q_UNUSED(registered);
}

QString AppResources::introPicture()
{
    init();
    return u":/miltona/intro.jpg"_s;
}

QIcon AppResources::applicationIcon()
{
    init();
    return QIcon(u":/miltona/miltona.png"_s);
}
