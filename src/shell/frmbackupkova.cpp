#include "frmbackupkova.h"

#include "backupkovahandle.h"
#include "kxexception.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmBackupKova::TFrmBackupKova(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmBackupKova"));
    setWindowTitle(QStringLiteral("Kova Backup"));
    resize(542, 420);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Backup Kova ERP"));
    Label2->setText(QStringLiteral("Backup da Bases de dados do KOVA ERP. O arquivo de backup será gerado na mesma "
                                   "pasta onde se encontra o banco de dados, dentro de uma pasta chamada \"Backup\"."));

    TbsProgresso = new QWidget;
    TbsProgresso->setObjectName(QStringLiteral("TbsProgresso"));
    auto* layout = new QVBoxLayout(TbsProgresso);
    Memo1 = new QPlainTextEdit(TbsProgresso);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QFont negrito = Memo1->font();
    negrito.setBold(true);
    Memo1->setFont(negrito);
    QPalette azul = Memo1->palette();
    azul.setColor(QPalette::Text, QColor(0, 0, 128));
    Memo1->setPalette(azul);
    layout->addWidget(Memo1, 1);
    Gauge1 = new QProgressBar(TbsProgresso);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 1);
    Gauge1->setValue(0);
    layout->addWidget(Gauge1);
    Pages->addTab(TbsProgresso, QStringLiteral("Executando"));
}

TFrmBackupKova::~TFrmBackupKova() = default;

void TFrmBackupKova::PaginaExibida(QWidget* sheet)
{
    TGRFrmPadraoWizard::PaginaExibida(sheet);
    if (sheet == TbsProgresso && FormAtivado() && !m_executado)
        ExecutaBackup();
}

void TFrmBackupKova::Linha(const QString& texto)
{
    Memo1->appendPlainText(texto);
    Memo1->repaint();
    // The window is painted while the backup runs; clicks and keys wait for its end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmBackupKova::ExecutaBackup()
{
    if (m_executado || m_executando)
        return;
    m_executado = true;
    m_executando = true;
    DesabilitaBotoes({bwAvancar, bwVoltar, bwFinalizar, bwCancelar});
    // No measure of the work exists before it ends: the gauge moves as busy.
    Gauge1->setRange(0, 0);
    TBackupKovaHandle handle(Conexao);
    try {
        const QString arquivo =
            handle.Executa([this](const QString& linha) { Linha(linha); },
                           DataBackup.isValid() ? DataBackup : QDate::currentDate());
        Gauge1->setRange(0, 1);
        Gauge1->setValue(1);
        Linha(QString(61, QLatin1Char('-')));
        Linha(QStringLiteral("O arquivo de Backup gerado está em: ") + arquivo);
    } catch (const EKxError& erro) {
        Gauge1->setRange(0, 1);
        Gauge1->setValue(0);
        Linha(QStringLiteral("Ocorreu um erro no processo de Backup."));
        Linha(erro.Message());
        Linha(QStringLiteral("Verifique se a pasta ") + handle.PastaBanco() + QStringLiteral("Backup foi criada."));
        // A server backs up while others work; only the embedded engine's file
        // can be held by another program.
        if (handle.Embarcado())
            Linha(QStringLiteral("Verifique se não existem outros usuarios conectados a base."));
    }
    m_executando = false;
    HabilitaBotoes({bwAvancar, bwVoltar, bwFinalizar, bwCancelar});
}

void TFrmBackupKova::closeEvent(QCloseEvent* event)
{
    // The backup ends before the window does.
    if (m_executando) {
        event->ignore();
        return;
    }
    TGRFrmPadraoWizard::closeEvent(event);
}
