// Kova ERP entry point. Until the shell's start-up is in place the program opens
// (or creates) the embedded database and shows which database it opened.
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasetmodel.h"
#include "kxschema.h"
#include "kxvalues.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The database lives beside the executable when that folder is writable,
// otherwise in the user's data folder.
QString DefaultDatabasePath()
{
    const QString besideExe = QCoreApplication::applicationDirPath();
    if (QFileInfo(besideExe).isWritable())
        return besideExe + QStringLiteral("/dados/kova.fdb");
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/kova.fdb");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kova"));
    QCoreApplication::setApplicationName(QStringLiteral("KovaERP"));
    KxRegisterValueTypes();

    QString path = qEnvironmentVariable("KOVA_DATABASE");
    if (path.isEmpty())
        path = DefaultDatabasePath();

    try {
        TFbConnectParams params;
        params.Database = path;
        params.UserName = QStringLiteral("SYSDBA");
        TKxSchema::EnsureDatabase(params);

        auto* connection = new TKxConnection(&app);
        connection->SetDataBase(path);
        connection->SetUserName(params.UserName);
        connection->SetConnected(true);

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Kova ERP"));
        auto* central = new QWidget(&window);
        auto* layout = new QVBoxLayout(central);
        layout->addWidget(new QLabel(QStringLiteral("Banco de dados: %1").arg(path), central));

        auto* scripts = TKxDataSet::CreateQuery(
            QStringLiteral("select NOME, APLICADO from KX_SCRIPTS order by NOME"), &window);
        scripts->Name = QStringLiteral("qryScripts");
        scripts->Open();
        auto* view = new QTableView(central);
        view->setModel(new TKxDataSetModel(scripts, view));
        view->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(view);
        window.setCentralWidget(central);
        window.resize(720, 420);
        window.show();
        return app.exec();
    } catch (const EKxError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Kova ERP"), e.Message());
        return 1;
    }
}
