#include "frmmapacomprasnnf.h"

#include "grfrmpadraowizardpaginas.h"
#include "mapacomprasdao.h"

#include "config.h"
#include "erpinfo.h"
#include "htmlhandle.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>

#include <memory>

namespace wzp = wizardpaginas;

TFrmMapaComprasNNF::TFrmMapaComprasNNF(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    setWindowTitle(QStringLiteral("FrmMapaComprasNNF"));
    resize(820, 560);
    tsOpcoes = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Opções"));
    auto* painel = new QWidget(tsOpcoes);
    auto* grade = new QGridLayout(painel);
    auto* grupo = new QButtonGroup(painel);
    const auto linha = [&](const QString& legenda, const char* nomeRadio, const char* nomeEdit, const QString& dica,
                           QRadioButton** radio, QLineEdit** edit) {
        *radio = new QRadioButton(legenda, painel);
        (*radio)->setObjectName(QString::fromLatin1(nomeRadio));
        *edit = new QLineEdit(painel);
        (*edit)->setObjectName(QString::fromLatin1(nomeEdit));
        (*edit)->setPlaceholderText(dica);
        (*edit)->setMaxLength(18);
        const int n = grade->rowCount();
        grade->addWidget(*radio, n, 0);
        grade->addWidget(*edit, n, 1);
        grupo->addButton(*radio);
        connect(*radio, &QRadioButton::toggled, this, [this] { HabilitaEdits(); });
    };
    linha(QStringLiteral("Nº RM"), "rbRM", "edtRM", QStringLiteral("RM"), &rbRM, &edtRM);
    linha(QStringLiteral("Nº SC"), "rbSC", "edtSC", QStringLiteral("SC"), &rbSC, &edtSC);
    linha(QStringLiteral("Nº Cotação"), "rbCotacao", "edtCO", QStringLiteral("CO"), &rbCotacao, &edtCO);
    linha(QStringLiteral("Nº Pedido"), "rbPedido", "edtPE", QStringLiteral("PE"), &rbPedido, &edtPE);
    linha(QStringLiteral("Nº NF Entrada"), "rbNota", "edtNF", QStringLiteral("NF"), &rbNota, &edtNF);
    rbRM->setChecked(true);
    HabilitaEdits();
    wzp::Layout(tsOpcoes)->addWidget(painel);
    wzp::Layout(tsOpcoes)->addStretch(1);

    tsMapa = wzp::NovaPagina(Pages, QStringLiteral("Mapa"), "tsMapa");
    Browser = new QTextBrowser(tsMapa);
    Browser->setObjectName(QStringLiteral("Browser"));
    wzp::Layout(tsMapa)->addWidget(Browser, 1);
    SetPaginas({tsOpcoes, tsMapa});
}

TFrmMapaComprasNNF::~TFrmMapaComprasNNF() = default;

QString TFrmMapaComprasNNF::Tipo() const
{
    if (rbSC->isChecked())
        return QStringLiteral("SC");
    if (rbCotacao->isChecked())
        return QStringLiteral("CO");
    if (rbPedido->isChecked())
        return QStringLiteral("PE");
    if (rbNota->isChecked())
        return QStringLiteral("NF");
    return QStringLiteral("RM");
}

QLineEdit* TFrmMapaComprasNNF::EditDoTipo() const
{
    const QString tipo = Tipo();
    if (tipo == QLatin1String("SC"))
        return edtSC;
    if (tipo == QLatin1String("CO"))
        return edtCO;
    if (tipo == QLatin1String("PE"))
        return edtPE;
    if (tipo == QLatin1String("NF"))
        return edtNF;
    return edtRM;
}

void TFrmMapaComprasNNF::HabilitaEdits()
{
    if (!edtNF)
        return;
    QLineEdit* escolhido = EditDoTipo();
    for (QLineEdit* e : {edtRM, edtSC, edtCO, edtPE, edtNF})
        e->setEnabled(e == escolhido);
}

void TFrmMapaComprasNNF::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    HabilitaEdits();
}

bool TFrmMapaComprasNNF::PodeAvancar(QWidget* nextPage)
{
    if (nextPage != tsMapa)
        return true;
    qint64 chave = 0;
    QLineEdit* edit = EditDoTipo();
    if (!TMapaComprasFacade::Chave(edit->text(), &chave)) {
        CaixaMensagem(QStringLiteral("Informe o número do documento: somente algarismos."), QStringLiteral("Atenção"),
                      MB_ICONEXCLAMATION, MB_OK);
        if (edit->isVisible())
            edit->setFocus();
        return false;
    }
    return true;
}

void TFrmMapaComprasNNF::PaginaExibida(QWidget* sheet)
{
    if (sheet == tsMapa)
        KxProtege([this] { tsMapaShow(); });
}

QString TFrmMapaComprasNNF::CaminhoArquivo(const QString& titulo)
{
    QString pasta = GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    if (pasta.isEmpty() || !QDir(pasta).exists()) {
        pasta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(pasta);
    }
    return QDir(pasta).filePath(titulo + QStringLiteral(".html"));
}

void TFrmMapaComprasNNF::tsMapaShow()
{
    const QString tipo = Tipo();
    qint64 chave = 0;
    if (!TMapaComprasFacade::Chave(EditDoTipo()->text(), &chave))
        return;
    const QString titulo = TMapaComprasFacade::Titulo(tipo) + QString::number(chave);
    std::unique_ptr<TKxDataSet> consulta =
        TMapaComprasFacade::SqlMapa(tipo, RunTimeSession()->GetERPInfo()->IdEmpresa, chave).CriaQuery();
    consulta->Open();
    if (tipo == QLatin1String("CO")) {
        const QStringList titulos = TMapaComprasDAO::TitulosMapaCotacao();
        for (int i = 0; i < consulta->FieldCount() && i < titulos.size(); ++i)
            consulta->Fields(i)->DisplayLabel = titulos.at(i);
    }
    THtmlHandle html;
    html.BuildReport(consulta.get(), titulo);
    const QString arquivo = CaminhoArquivo(titulo);
    html.SaveToFile(arquivo);
    m_arquivo = arquivo;
    Browser->clear();
    Browser->setSource(QUrl::fromLocalFile(arquivo));
}
