#include "frmgeranfapartirnfcanceladannf.h"

#include "notasaidafacade.h"

#include "erpinfo.h"
#include "grfrmmsg.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "runtimesession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmgeranfapartirnfcanceladannf {

TKxEdit* EditData(QWidget* pai, const char* nome, const QString& rotulo)
{
    auto* edit = new TKxEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(rotulo);
    edit->SetMascara(QStringLiteral("99/99/9999"));
    edit->setMaximumWidth(140);
    return edit;
}

// The date typed, or an invalid one.
QDate Data(const TKxEdit* edit)
{
    QDate data;
    if (!KxTryStrToDate(edit->text().trimmed(), &data))
        return {};
    return data;
}

} // namespace frmgeranfapartirnfcanceladannf

TFrmGeraNFApartirNFCanceladaNNF::TFrmGeraNFApartirNFCanceladaNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_ds(new TKxDataSource(this))
{
    using namespace frmgeranfapartirnfcanceladannf;
    setObjectName(QStringLiteral("FrmGeraNFApartirNFCanceladaNNF"));
    setWindowTitle(QString::fromUtf8("Gera Cópia de Nota Fiscal Cancelada"));
    resize(820, 540);
    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("&Informe os Parâmetros"));
    Label2->setText(QString::fromUtf8("Informe os Parâmetros"));
    auto* inicio = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* datas = new QHBoxLayout;
    kxleDataInicial = EditData(tsBegin, "kxleDataInicial", QString::fromUtf8("Data Emissão Inicial"));
    kxleDataFinal = EditData(tsBegin, "kxleDataFinal", QString::fromUtf8("Data Emissão Final"));
    datas->addWidget(kxleDataInicial);
    datas->addWidget(kxleDataFinal);
    datas->addStretch(1);
    inicio->addLayout(datas);
    inicio->addStretch(1);

    tsDados = new QWidget;
    tsDados->setObjectName(QStringLiteral("tsDados"));
    auto* dados = new QVBoxLayout(tsDados);
    KxDbGrid1 = new TKxDbGrid(tsDados);
    KxDbGrid1->setObjectName(QStringLiteral("KxDbGrid1"));
    KxDbGrid1->SetDataSource(m_ds);
    KxDbGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dados->addWidget(KxDbGrid1, 1);
    btImprimir = new QPushButton(QStringLiteral("&Copiar"), tsDados);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    dados->addWidget(btImprimir, 0, Qt::AlignLeft);
    Pages->addTab(tsDados, QStringLiteral("&Dados"));

    connect(btImprimir, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btImprimirClick();
        });
    });
}

TFrmGeraNFApartirNFCanceladaNNF::~TFrmGeraNFApartirNFCanceladaNNF()
{
    m_ds->SetDataSet(nullptr);
}

bool TFrmGeraNFApartirNFCanceladaNNF::PodeAvancar(QWidget* nextPage)
{
    using namespace frmgeranfapartirnfcanceladannf;
    if (nextPage != tsDados)
        return true;
    const struct {
        TKxEdit* Edit;
        const char* Aviso;
    } datas[] = {{kxleDataInicial, "Informe a data inicial."}, {kxleDataFinal, "Informe a data final."}};
    for (const auto& data : datas) {
        if (Data(data.Edit).isValid())
            continue;
        Mensagem(QString::fromUtf8(data.Aviso));
        data.Edit->setFocus();
        return false;
    }
    return true;
}

void TFrmGeraNFApartirNFCanceladaNNF::PaginaExibida(QWidget* sheet)
{
    if (sheet != tsDados)
        return;
    KxProtege([&] {
        CarregaNotas();
    });
}

void TFrmGeraNFApartirNFCanceladaNNF::CarregaNotas()
{
    using namespace frmgeranfapartirnfcanceladannf;
    m_ds->SetDataSet(nullptr);
    m_notas = TNotaSaidaFacade::SqlNotasCanceladas(RunTimeSession()->GetERPInfo()->IdEmpresa, Data(kxleDataInicial),
                                                   Data(kxleDataFinal))
                  .CriaQuery();
    m_notas->Open();
    m_ds->SetDataSet(m_notas.get());
    KxDbGrid1->Rebind();
}

void TFrmGeraNFApartirNFCanceladaNNF::btImprimirClick()
{
    if (!m_notas || !m_notas->Active() || m_notas->IsEmpty())
        return;
    TMessage::Show(QStringLiteral("Aguarde, gerando copia da nota."));
    try {
        TNotaSaidaFacade::CopiaNotaCancelada(m_notas.get());
    } catch (...) {
        TMessage::Hide();
        throw;
    }
    TMessage::Hide();
    Mensagem(QString::fromUtf8("Cópia da Nota gerada com sucesso!!"));
}
