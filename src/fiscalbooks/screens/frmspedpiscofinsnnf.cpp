#include "frmspedpiscofinsnnf.h"

#include "empresa.h"
#include "kxcombobox.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxlabeledit.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxvalues.h"
#include "runtimesession.h"
#include "session.h"
#include "spedpiscofinshandle.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<QString(QWidget*, const QString&, const QString&, const QString&)>
    TFrmSpedPisCofinsNNF::EscolheArquivo =
        [](QWidget* parent, const QString& titulo, const QString& filtro, const QString& inicial) {
            QString f = QFileDialog::getSaveFileName(parent, titulo, inicial, filtro);
            if (!f.isEmpty() && !f.contains(u'.', Qt::CaseSensitive))
                f += QStringLiteral(".txt");
            return f;
        };

std::function<int()> TFrmSpedPisCofinsNNF::EmpresaSessao = [] {
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
};

namespace {

// A rate typed with the decimal comma; 0 when it is not a number.
TKxDecimal Taxa(const QString& texto)
{
    QString t = texto.trimmed();
    t.remove(u'.');
    t.replace(u',', u'.');
    TKxDecimal d;
    return TKxDecimal::TryParse(t, &d) ? d : TKxDecimal();
}

} // namespace

TFrmSpedPisCofinsNNF::TFrmSpedPisCofinsNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
{
    setObjectName(QStringLiteral("FrmSpedPisCofinsNNF"));
    setWindowTitle(QStringLiteral("Gerar Sped Pis / Cofins"));
    resize(700, 480);

    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Geração Sped Pis / Cofins"));
    Label2->setText(QStringLiteral("Informe os Parametros acima para gerar o Arquivo"));
    auto* parametros = new QWidget(tsBegin);
    auto* form = new QFormLayout(parametros);
    DtIni = new QDateEdit(parametros);
    DtIni->setObjectName(QStringLiteral("DtIni"));
    DtFim = new QDateEdit(parametros);
    DtFim->setObjectName(QStringLiteral("DtFim"));
    auto* periodo = new QWidget(parametros);
    auto* hp = new QHBoxLayout(periodo);
    hp->setContentsMargins(0, 0, 0, 0);
    for (QDateEdit* d : {DtIni, DtFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        hp->addWidget(d);
    }
    hp->addStretch(1);
    form->addRow(QStringLiteral("Periodo para Geração"), periodo);
    CbRegApuraCsll = new TKxComboBox(parametros);
    CbRegApuraCsll->setObjectName(QStringLiteral("CbRegApuraCsll"));
    CbRegApuraCsll->SetStyle(csDropDownList);
    CbRegApuraCsll->addItems({QStringLiteral("1 - Escrit. de Oper. c/ incidencia exclusiv. no reg. NÃO CUMULATIVO"),
                              QStringLiteral("2 - Escrit. de Oper. c/ incidencia exclusiv. no reg. CUMULATIVO"),
                              QStringLiteral("3 - Escrit. de Oper. c/ incidencia em ambos os regimes")});
    form->addRow(QStringLiteral("Regime de Apur. da Contrib. Social e de Aprop. de Crédito"), CbRegApuraCsll);
    DestArq = new QLineEdit(parametros);
    DestArq->setObjectName(QStringLiteral("DestArq"));
    btnDestArq = new QPushButton(QStringLiteral("..."), parametros);
    auto* destino = new QWidget(parametros);
    auto* hd = new QHBoxLayout(destino);
    hd->setContentsMargins(0, 0, 0, 0);
    hd->addWidget(DestArq, 1);
    hd->addWidget(btnDestArq);
    form->addRow(QStringLiteral("Destino / nome do arquivo a ser gerado."), destino);
    auto* ecf = new QGroupBox(QStringLiteral("ECF"), parametros);
    auto* fe = new QFormLayout(ecf);
    EdtCstPis = new TKxLabelEdit(ecf);
    EdtCstPis->setObjectName(QStringLiteral("EdtCstPis"));
    EdtCstCofins = new TKxLabelEdit(ecf);
    EdtCstCofins->setObjectName(QStringLiteral("EdtCstCofins"));
    EdtAliqPis = new TKxEditNum(ecf);
    EdtAliqPis->setObjectName(QStringLiteral("EdtAliqPis"));
    EdtAliqCofins = new TKxEditNum(ecf);
    EdtAliqCofins->setObjectName(QStringLiteral("EdtAliqCofins"));
    fe->addRow(QStringLiteral("CST PIS"), EdtCstPis);
    fe->addRow(QStringLiteral("CST COFINS"), EdtCstCofins);
    fe->addRow(QStringLiteral("Aliq. PIS"), EdtAliqPis);
    fe->addRow(QStringLiteral("Aliq. COFINS"), EdtAliqCofins);
    form->addRow(ecf);
    auto* pagina = static_cast<QVBoxLayout*>(tsBegin->layout());
    pagina->addWidget(parametros);
    pagina->addStretch(1);

    TbsGerar = new QWidget(Pages);
    TbsGerar->setObjectName(QStringLiteral("TbsGerar"));
    auto* coluna = new QVBoxLayout(TbsGerar);
    lbl1 = new QLabel(TbsGerar);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    coluna->addWidget(lbl1);
    coluna->addStretch(1);
    Pages->addTab(TbsGerar, QStringLiteral("Gerando arquivo..."));
    SetPaginas({tsBegin, TbsGerar});

    connect(btnDestArq, &QPushButton::clicked, this, [this] {
        const QString f = EscolheArquivo(this, QStringLiteral("Destino / nome do arquivo a ser gerado."),
                                         QStringLiteral("Arquivos de Texto (*.txt)"), DestArq->text());
        if (!f.isEmpty())
            DestArq->setText(f);
    });
}

TFrmSpedPisCofinsNNF::~TFrmSpedPisCofinsNNF() = default;

void TFrmSpedPisCofinsNNF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const QDate hoje = QDate::currentDate();
    const QDate inicio = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    DtIni->setDate(inicio);
    DtFim->setDate(QDate(inicio.year(), inicio.month(), inicio.daysInMonth()));
    CbRegApuraCsll->setCurrentIndex(0);
    EdtAliqPis->setText(QStringLiteral("0,00"));
    EdtAliqCofins->setText(QStringLiteral("0,00"));
}

void TFrmSpedPisCofinsNNF::PaginaExibida(QWidget* sheet)
{
    // The wizard's own page set-up shows pages before the form is active.
    if (!FormAtivado() || sheet != TbsGerar)
        return;
    KxProtege([&] {
        TbsGerarShow();
    });
}

void TFrmSpedPisCofinsNNF::TbsGerarShow()
{
    lbl1->clear();
    TSpedPisCofinsHandle handle;
    handle.EmpresaSessao = EmpresaSessao();
    handle.RegimeApuracao = CbRegApuraCsll->currentIndex();
    handle.CstPisEcf = EdtCstPis->text();
    handle.CstCofinsEcf = EdtCstCofins->text();
    handle.AliqPisEcf = Taxa(EdtAliqPis->text());
    handle.AliqCofinsEcf = Taxa(EdtAliqCofins->text());
    handle.GeraArquivo(DestArq->text().trimmed(), DtFim->date(), DtIni->date());
    lbl1->setText(QStringLiteral("Arquivo gerado com sucesso!"));
}
