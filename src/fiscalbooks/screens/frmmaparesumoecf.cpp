#include "frmmaparesumoecf.h"

#include "maparesumoecfhandle.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "relatorio.h"
#include "runtimesession.h"
#include "session.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

std::function<QString(QWidget*)> TFrmMapaResumoECF::EscolhePdf = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
};

namespace {

int EmpresaDoMapa()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return (empresa && empresa->Active() && !empresa->IsEmpty()) ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas)
                                                                 : 0;
}

} // namespace

TFrmMapaResumoECF::TFrmMapaResumoECF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_handle(std::make_unique<TMapaResumoECFHandle>())
{
    setObjectName(QStringLiteral("FrmMapaResumoECF"));
    setWindowTitle(QStringLiteral("FrmMapaResumoECF"));
    resize(760, 520);
    Label2->hide();
    tsFiltro = tsBegin;
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Filtro"));
    auto* form = new QFormLayout;
    static_cast<QVBoxLayout*>(tsBegin->layout())->addLayout(form);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addStretch(1);
    pk_empresas = new QSpinBox(tsBegin);
    pk_empresas->setObjectName(QStringLiteral("pk_empresas"));
    pk_empresas->setRange(0, 999999);
    dtpInicial = new QDateEdit(tsBegin);
    dtpInicial->setObjectName(QStringLiteral("dtpInicial"));
    dtpInicial->setCalendarPopup(true);
    dtpInicial->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpFinal = new QDateEdit(tsBegin);
    dtpFinal->setObjectName(QStringLiteral("dtpFinal"));
    dtpFinal->setCalendarPopup(true);
    dtpFinal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    form->addRow(QStringLiteral("Loja"), pk_empresas);
    form->addRow(QStringLiteral("Data"), dtpInicial);
    form->addRow(QStringLiteral("Data Final"), dtpFinal);

    tsMapas = new QWidget(Pages);
    tsMapas->setObjectName(QStringLiteral("tsMapas"));
    auto* coluna = new QVBoxLayout(tsMapas);
    chkTodos = new QCheckBox(QStringLiteral("Todos os Mapas"), tsMapas);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    chkTodos->setChecked(true);
    coluna->addWidget(chkTodos);
    dbgMapaDisponivel = new QTableWidget(0, 4, tsMapas);
    dbgMapaDisponivel->setObjectName(QStringLiteral("dbgMapaDisponivel"));
    dbgMapaDisponivel->setHorizontalHeaderLabels(
        {QStringLiteral("Seleciona"), QStringLiteral("Loja"), QStringLiteral("Número Equipamento"),
         QStringLiteral("Número do Mapa")});
    dbgMapaDisponivel->horizontalHeader()->setStretchLastSection(true);
    dbgMapaDisponivel->setEnabled(false);
    coluna->addWidget(dbgMapaDisponivel, 1);
    auto* botoes = new QHBoxLayout;
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), tsMapas);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnPdf = new QPushButton(QStringLiteral("Salvar PDF"), tsMapas);
    btnPdf->setObjectName(QStringLiteral("btnPdf"));
    botoes->addStretch(1);
    botoes->addWidget(btnPdf);
    botoes->addWidget(btnImprimir);
    coluna->addLayout(botoes);
    Pages->addTab(tsMapas, QStringLiteral("Mapas Disponíveis"));
    SetPaginas({tsBegin, tsMapas});

    connect(chkTodos, &QCheckBox::toggled, this, [this](bool todos) { dbgMapaDisponivel->setEnabled(!todos); });
    connect(dbgMapaDisponivel, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_preenchendo || item->column() != 0)
            return;
        m_handle->MarcaMapa(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            Imprime();
        });
    });
    connect(btnPdf, &QPushButton::clicked, this, [this] {
        const QString pdf = EscolhePdf(this);
        if (pdf.isEmpty())
            return;
        KxProtege([&] {
            Imprime(pdf);
        });
    });
}

TFrmMapaResumoECF::~TFrmMapaResumoECF() = default;

void TFrmMapaResumoECF::FormCreate()
{
    TGRFrmPadraoWizard::FormCreate();
    const QDate hoje = GetDefaultConnection()->DATE();
    dtpInicial->setDate(hoje);
    dtpFinal->setDate(hoje);
    pk_empresas->setValue(EmpresaDoMapa());
}

void TFrmMapaResumoECF::PaginaExibida(QWidget* sheet)
{
    if (!FormAtivado() || sheet != tsMapas)
        return;
    KxProtege([&] {
        Consulta();
    });
}

void TFrmMapaResumoECF::Consulta()
{
    m_handle->Consulta(pk_empresas->value(), QString(), dtpInicial->date(), dtpFinal->date());
    MostraMapas();
}

void TFrmMapaResumoECF::MostraMapas()
{
    m_preenchendo = true;
    TKxDataSet* ds = m_handle->GetDataSet();
    dbgMapaDisponivel->setRowCount(0);
    int linha = 0;
    for (ds->First(); !ds->Eof(); ds->Next(), ++linha) {
        dbgMapaDisponivel->insertRow(linha);
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        marca->setCheckState(Qt::Unchecked);
        marca->setData(Qt::UserRole, ds->FieldByName(QStringLiteral("PK_ECF"))->Value().toInt());
        dbgMapaDisponivel->setItem(linha, 0, marca);
        dbgMapaDisponivel->setItem(linha, 1, new QTableWidgetItem(ds->FieldByName(QStringLiteral("NOME"))->AsString()));
        dbgMapaDisponivel->setItem(
            linha, 2, new QTableWidgetItem(ds->FieldByName(QStringLiteral("NUMERO_ORDEM_EQUIPAMENTO"))->AsString()));
        dbgMapaDisponivel->setItem(
            linha, 3,
            new QTableWidgetItem(TMapaResumoECFHandle::TextoNumeroMapa(ds->FieldByName(QStringLiteral("NUMEROMAPA"))->Value())));
    }
    m_preenchendo = false;
}

void TFrmMapaResumoECF::Imprime(const QString& pdf)
{
    m_handle->PreparaImpressao(pk_empresas->value(), dtpInicial->date(), dtpFinal->date());
    const std::unique_ptr<TRelatorio> relatorio = m_handle->CriaRelatorio();
    if (pdf.isEmpty())
        relatorio->Imprime();
    else
        relatorio->GeraPDF(pdf);
    Consulta();
}
