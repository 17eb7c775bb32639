// A new database made from the program's own scripts, as the program makes it
// at its first start: "kova_novobanco <file.fdb>". scripts/schema.sh reads the
// definitions of db/schema.sql from it.
#include "kxexception.h"
#include "kxschema.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: kova_novobanco <arquivo.fdb>\n");
        return 2;
    }
    try {
        TFbConnectParams params;
        params.Database = QString::fromLocal8Bit(argv[1]);
        params.UserName = QStringLiteral("SYSDBA");
        // Only read, then thrown away: nothing is gained by waiting for the disk.
        TKxSchema::CreateDatabase(params, false);
    } catch (const EKxError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
    return 0;
}
