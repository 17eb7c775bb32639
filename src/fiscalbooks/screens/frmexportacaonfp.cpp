#include "frmexportacaonfp.h"

#include "exportacaonfphandle.h"

#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TFrmExportacaoNFP::TFrmExportacaoNFP(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmExportacaoNFP"));
    setWindowTitle(QStringLiteral("Exportação Nota Fiscal Paulista"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Exportação Nota Fiscal Paulista"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());

    auto* periodo = new QGroupBox(QStringLiteral("Exportar Notas emitidas no periodo de:"), tsBegin);
    auto* datas = new QFormLayout(periodo);
    DataIni = new QDateEdit(QDate::currentDate(), periodo);
    DataIni->setObjectName(QStringLiteral("DataIni"));
    DataIni->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DataIni->setCalendarPopup(true);
    DataFin = new QDateEdit(QDate::currentDate(), periodo);
    DataFin->setObjectName(QStringLiteral("DataFin"));
    DataFin->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DataFin->setCalendarPopup(true);
    datas->addRow(QStringLiteral("Emissão Inicial"), DataIni);
    datas->addRow(QStringLiteral("Emissão Final"), DataFin);
    inicio->addWidget(periodo);

    RgOpTiposNotas = new QGroupBox(QStringLiteral("Filtrar Notas:"), tsBegin);
    RgOpTiposNotas->setObjectName(QStringLiteral("RgOpTiposNotas"));
    auto* tipos = new QVBoxLayout(RgOpTiposNotas);
    for (const QString& texto :
         {QStringLiteral("Todas as Notas"), QStringLiteral("Notas com valor total acima de R$ 999,99"),
          QStringLiteral("Notas com valor total até de R$ 999,99"), QStringLiteral("Notas Canceladas")}) {
        TiposNotas << new QRadioButton(texto, RgOpTiposNotas);
        tipos->addWidget(TiposNotas.last());
    }
    TiposNotas.first()->setChecked(true);
    inicio->addWidget(RgOpTiposNotas);

    RgSentido = new QGroupBox(QStringLiteral("Notas de"), tsBegin);
    RgSentido->setObjectName(QStringLiteral("RgSentido"));
    auto* sentidos = new QHBoxLayout(RgSentido);
    for (const QString& texto : {QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Ambas")}) {
        Sentidos << new QRadioButton(texto, RgSentido);
        sentidos->addWidget(Sentidos.last());
    }
    Sentidos.last()->setChecked(true);
    inicio->addWidget(RgSentido);

    auto* destino = new QHBoxLayout;
    JvFilenameEdit1 = new QLineEdit(tsBegin);
    JvFilenameEdit1->setObjectName(QStringLiteral("JvFilenameEdit1"));
    btnArquivo = new QToolButton(tsBegin);
    btnArquivo->setText(QStringLiteral("..."));
    destino->addWidget(new QLabel(QStringLiteral("Destino"), tsBegin));
    destino->addWidget(JvFilenameEdit1, 1);
    destino->addWidget(btnArquivo);
    inicio->addLayout(destino);
    inicio->addStretch(1);
    connect(btnArquivo, &QToolButton::clicked, this, [this] {
        const QString nome =
            QFileDialog::getSaveFileName(this, QString(), JvFilenameEdit1->text(), QStringLiteral("Texto (*.txt)"));
        if (!nome.isEmpty())
            JvFilenameEdit1->setText(nome);
    });

    TbsExportar = new QWidget(Pages);
    TbsExportar->setObjectName(QStringLiteral("TbsExportar"));
    auto* exportar = new QVBoxLayout(TbsExportar);
    LblResultado = new QLabel(TbsExportar);
    LblResultado->setObjectName(QStringLiteral("LblResultado"));
    exportar->addWidget(LblResultado);
    exportar->addStretch(1);
    Pages->addTab(TbsExportar, QStringLiteral("Exporta Notas"));
    SetPaginas({tsBegin, TbsExportar});
}

TFrmExportacaoNFP::~TFrmExportacaoNFP() = default;

int TFrmExportacaoNFP::TipoNotas() const
{
    for (int i = 0; i < TiposNotas.size(); ++i)
        if (TiposNotas[i]->isChecked())
            return i;
    return 0;
}

int TFrmExportacaoNFP::Sentido() const
{
    for (int i = 0; i < Sentidos.size(); ++i)
        if (Sentidos[i]->isChecked())
            return i;
    return 2;
}

bool TFrmExportacaoNFP::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != TbsExportar)
        return true;
    if (JvFilenameEdit1->text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o arquivo de destino."), 0);
        JvFilenameEdit1->setFocus();
        return false;
    }
    if (DataFin->date() < DataIni->date()) {
        Mensagem(QStringLiteral("A emissão final não pode ser anterior à inicial."), 0);
        DataFin->setFocus();
        return false;
    }
    return true;
}

void TFrmExportacaoNFP::PaginaExibida(QWidget* sheet)
{
    if (sheet == TbsExportar)
        TbsExportarShow();
}

void TFrmExportacaoNFP::TbsExportarShow()
{
    LblResultado->clear();
    KxProtege([&] {
        TExportacaoNFPHandle handle;
        QString resultado;
        handle.Exporta(TipoNotas(), JvFilenameEdit1->text().trimmed(), resultado, Sentido(), DataFin->date(),
                       DataIni->date());
        LblResultado->setText(resultado);
    });
}
