#include "frmconfiguracaolocalestoquennf.h"

#include "empresa.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "localestoqueterceiros.h"
#include "runtimesession.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmConfiguracaoLocalEstoqueNNF::TFrmConfiguracaoLocalEstoqueNNF(QWidget* parent)
    : TGRFrmPadraoWizard(parent)
    , m_locais(std::make_unique<TKxDataSet>())
    , m_ds(new TKxDataSource(this))
{
    setObjectName(QStringLiteral("FrmConfiguracaoLocalEstoqueNNF"));
    setWindowTitle(QStringLiteral("Produtos de Terceiro, de Outros Estabelecimentos e Diversos"));
    resize(620, 400);
    Pages->setTabText(Pages->indexOf(tsBegin),
                      QStringLiteral("Produtos de Terceiro, de Outros Estabelecimentos e Diversos"));
    Label2->hide();
    auto* linha = new QHBoxLayout;
    bdbgLocalEstoqueDe = new TKxDbGrid(tsBegin);
    bdbgLocalEstoqueDe->setObjectName(QStringLiteral("bdbgLocalEstoqueDe"));
    bdbgLocalEstoqueDe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bdbgLocalEstoqueDe->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Local de Estoque"), 300)};
    bdbgLocalEstoqueDe->ColumnsChanged();
    linha->addWidget(bdbgLocalEstoqueDe, 1);
    auto* coluna = new QVBoxLayout;
    coluna->addWidget(new QLabel(QStringLiteral("Tipo"), tsBegin));
    LabelDBComboBox1 = new QComboBox(tsBegin);
    LabelDBComboBox1->setObjectName(QStringLiteral("LabelDBComboBox1"));
    LabelDBComboBox1->addItem(QStringLiteral("Outros Estabelecimentos"), 3);
    LabelDBComboBox1->addItem(QStringLiteral("De Terceiros"), 4);
    LabelDBComboBox1->addItem(QStringLiteral("Diversos"), 5);
    coluna->addWidget(LabelDBComboBox1);
    coluna->addStretch(1);
    linha->addLayout(coluna);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addLayout(linha, 1);
    SetPaginas({tsBegin});

    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    m_locais->SetConnection(GetDefaultConnection());
    TLocalEstoqueTerceiros::SqlLocais(empresa).AplicaEm(m_locais.get());
    m_ds->SetDataSet(m_locais.get());
    bdbgLocalEstoqueDe->SetDataSource(m_ds);
    m_ds->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            MostraTipo();
    };
    connect(LabelDBComboBox1, &QComboBox::activated, this, [this] {
        KxProtege([&] {
            GravaTipo();
        });
    });
    m_locais->Open();
    MostraTipo();
}

TFrmConfiguracaoLocalEstoqueNNF::~TFrmConfiguracaoLocalEstoqueNNF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmConfiguracaoLocalEstoqueNNF::AbreConfiguracaoLocalEstoque(QWidget* parent)
{
    TFrmConfiguracaoLocalEstoqueNNF tela(parent);
    tela.CreateForm();
    tela.HabilitaBotoes({bwFinalizar});
    tela.exec();
}

void TFrmConfiguracaoLocalEstoqueNNF::MostraTipo()
{
    const int local = m_locais->Active() && !m_locais->IsEmpty()
                          ? m_locais->FieldByName(QStringLiteral("PK_LOCALESTOQUE"))->AsInteger()
                          : 0;
    const QSignalBlocker bloqueio(LabelDBComboBox1);
    const std::optional<int> tipo = local != 0 ? TLocalEstoqueTerceiros::Tipo(local) : std::nullopt;
    LabelDBComboBox1->setCurrentIndex(tipo && *tipo >= 3 && *tipo <= 5 ? *tipo - 3 : -1);
}

void TFrmConfiguracaoLocalEstoqueNNF::GravaTipo()
{
    if (!m_locais->Active() || m_locais->IsEmpty() || LabelDBComboBox1->currentIndex() < 0)
        return;
    try {
        TLocalEstoqueTerceiros::MarcaMovimentacao(m_locais->FieldByName(QStringLiteral("PK_LOCALESTOQUE"))->AsInteger(),
                                                  LabelDBComboBox1->currentData().toInt());
    } catch (...) {
        MostraTipo();
        throw;
    }
}
