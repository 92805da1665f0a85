/*
 * Builds one office record: a corporation with its period, address and name, accountants at
 * indexes 0, 4, 5 and 8, and a retirement text at index 4; other slots keep the record's defaults.
 */
#include "support/SampleOffice.h"

namespace SampleOffice {

OfficeRecord corporation()
{
    OfficeRecord office;
    office.period = Period{31, 32, 4, 3, 1, 31};
    office.OfficeKind = true;
    office.OfficeAddress = QStringLiteral("東京都千代田区丸の内１－２－３");
    office.OfficeName = QStringLiteral("税理士法人ミルトナ");
    office.AccountantName[0] = QStringLiteral("山田一郎");
    office.AccountantName[4] = QStringLiteral("鈴木一郎");
    office.RetireText[4] = QStringLiteral("平成31年5月1退職");
    office.AccountantName[5] = QStringLiteral("田中次郎");
    office.AccountantName[8] = QStringLiteral("佐藤花子");
    return office;
}

} // namespace SampleOffice
