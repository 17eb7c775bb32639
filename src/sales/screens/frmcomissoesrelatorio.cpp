#include "frmcomissoesrelatorio.h"

#include "comissoesprinthandle.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "comissoescampos.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

TfrmComissoesRelatorio::TfrmComissoesRelatorio(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_filtros(std::make_unique<TKxClientDataSet>())
{
    setObjectName(QStringLiteral("frmComissoesRelatorio"));
    setWindowTitle(QString::fromUtf8("Relatório de comissões"));
    resize(700, 480);
    Label2->hide();
    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Relatório de comissões"));

    for (const char* nome : {"FK_VENDEDORINICIAL", "FK_VENDEDORFINAL"}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = ftInteger;
        m_filtros->FieldDefs().append(campo);
    }
    m_dsFiltros = new TKxDataSource(this);

    auto* inicio = qobject_cast<QVBoxLayout*>(tsBegin->layout());
    if (!inicio)
        inicio = new QVBoxLayout(tsBegin);
    lcVendedorInicial =
        comissoescampos::Vendedor(tsBegin, "lcVendedorInicial", QStringLiteral("Vendedor inicial"));
    lcVendedorFinal = comissoescampos::Vendedor(tsBegin, "lcVendedorFinal", QStringLiteral("Vendedor final"));
    // Room for the captions the look-ups show above themselves.
    inicio->addSpacing(16);
    inicio->addWidget(lcVendedorInicial);
    inicio->addSpacing(16);
    inicio->addWidget(lcVendedorFinal);

    auto* periodo = new QGroupBox(QString::fromUtf8("Data de Geração ou Pagamento do Título"), tsBegin);
    periodo->setObjectName(QStringLiteral("grpPeriodo"));
    auto* datas = new QGridLayout(periodo);
    dtInicial = comissoescampos::Data(periodo, "dtInicial");
    dtFinal = comissoescampos::Data(periodo, "dtFinal");
    datas->addWidget(new QLabel(QStringLiteral("Data inicial"), periodo), 0, 0);
    datas->addWidget(new QLabel(QStringLiteral("Data final"), periodo), 0, 1);
    datas->addWidget(dtInicial, 1, 0);
    datas->addWidget(dtFinal, 1, 1);
    datas->setColumnStretch(2, 1);
    inicio->addWidget(periodo);

    chkSintetico = new QCheckBox(QString::fromUtf8("Sintético"), tsBegin);
    chkSintetico->setObjectName(QStringLiteral("chkSintetico"));
    inicio->addWidget(chkSintetico);
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), tsBegin);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setEnabled(false);
    inicio->addWidget(btnImprimir, 0, Qt::AlignLeft);
    inicio->addStretch(1);
    SetPaginas({tsBegin});

    lcVendedorInicial->OnExit = [this](QWidget*) {
        if (m_ativado)
            AtualizaImprimir();
    };
    lcVendedorFinal->OnExit = [this](QWidget*) {
        if (m_ativado && !ValidaVendedorFinal())
            throw EKxAbort();
    };
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnImprimirClick();
        });
    });
}

TfrmComissoesRelatorio::~TfrmComissoesRelatorio()
{
    m_dsFiltros->SetDataSet(nullptr);
}

void TfrmComissoesRelatorio::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    m_filtros->CreateDataSet();
    m_filtros->Append();
    m_dsFiltros->SetDataSet(m_filtros.get());
    lcVendedorInicial->SetDataSource(m_dsFiltros);
    lcVendedorInicial->SetDataField(QStringLiteral("FK_VENDEDORINICIAL"));
    lcVendedorFinal->SetDataSource(m_dsFiltros);
    lcVendedorFinal->SetDataField(QStringLiteral("FK_VENDEDORFINAL"));
    const QDate hoje = GetDefaultConnection()->DATE();
    dtInicial->setDate(hoje);
    dtFinal->setDate(hoje);
}

void TfrmComissoesRelatorio::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    m_ativado = true;
    lcVendedorInicial->setFocus();
}

qint64 TfrmComissoesRelatorio::Chave(const char* campo) const
{
    if (!m_filtros->Active())
        return 0;
    TKxField* field = m_filtros->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? 0 : field->AsLargeInt();
}

void TfrmComissoesRelatorio::AtualizaImprimir()
{
    btnImprimir->setEnabled(VendedorInicial() != 0 && VendedorFinal() != 0);
}

bool TfrmComissoesRelatorio::ValidaVendedorFinal()
{
    const qint64 inicial = VendedorInicial();
    const qint64 final = VendedorFinal();
    if (inicial != 0 && final != 0 && final < inicial) {
        KxShowMessage(QStringLiteral("Vendedor final menor que vendedor inicial"));
        lcVendedorInicial->setFocus();
        return false;
    }
    AtualizaImprimir();
    return true;
}

void TfrmComissoesRelatorio::btnImprimirClick()
{
    if (m_filtros->Active())
        m_filtros->CheckBrowseMode();
    const qint64 inicial = VendedorInicial();
    const qint64 final = VendedorFinal();
    if (inicial == 0 || final == 0) {
        btnImprimir->setEnabled(false);
        return;
    }
    if (final < inicial) {
        ValidaVendedorFinal();
        return;
    }
    TComissoesPrintHandle impressao;
    impressao.SetDataInicial(dtInicial->date());
    impressao.SetDataFinal(dtFinal->date());
    impressao.SetVendedorInicial(inicial);
    impressao.SetVendedorFinal(final);
    impressao.SetSintetico(chkSintetico->isChecked());
    impressao.Execute();
}
