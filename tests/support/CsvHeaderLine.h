#pragma once

#include <QByteArray>

// The heading line of a CSV export with deleted records: the fifteen heading texts in code page
// 932 as checked with uconv (windows-932), each in quotes (22), separated by commas (2c), CR LF
// at the end.
inline const QByteArray CsvHeaderLine =
    QByteArray::fromHex("2290ae979d94d48d86222c"                     // 整理番号
                        "228ded8f9c222c"                             // 削除
                        "228bc696b18be695aa222c"                     // 業務区分
                        "22964081458cc2222c"                         // 法・個
                        "2288cf81408ffa81408ed281408f5a81408f8a222c" // 委　嘱　者　住　所
                        "2288cf8ffa8ed29640906c96bc81458e8196bc222c" // 委嘱者法人名・氏名
                        "228bc696b18f88979d944e95aa222c"             // 業務処理年分
                        "228bc696b18f88979d93e09765222c"             // 業務処理内容
                        "228bc696b18f88979d222c"                     // 業務処理
                        "228bc696b18f88979d93fa9574222c"             // 業務処理日付
                        "2293599574222c"                             // 添付
                        "2290c596b191e3979d8fd88f9193fa9574222c"     // 税務代理証書日付
                        "2292539396222c"                             // 担当
                        "2290c5979d8e6d96bc222c"                     // 税理士名
                        "2294f5814081408140814081408d6c22"           // 備　　　　　考
                        "0d0a");
