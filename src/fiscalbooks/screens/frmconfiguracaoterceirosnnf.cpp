#include "frmconfiguracaoterceirosnnf.h"

#include "empresa.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxprotege.h"
#include "localestoqueterceiros.h"
#include "runtimesession.h"
#include "session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmConfiguracaoTerceirosNNF::TFrmConfiguracaoTerceirosNNF(QWidget* parent)
    : TFormPadraoGeral(parent)
    , m_locais(std::make_unique<TKxDataSet>())
    , m_ds(new TKxDataSource(this))
{
    setObjectName(QStringLiteral("FrmConfiguracaoTerceirosNNF"));
    setWindowTitle(QStringLiteral("Livro de Registro de Inventario Modelo P7."));
    resize(560, 360);
    auto* paginas = new QTabWidget(this);
    auto* pagina = new QWidget(paginas);
    auto* linha = new QHBoxLayout(pagina);
    grdLocais = new TKxDbGrid(pagina);
    grdLocais->setObjectName(QStringLiteral("grdLocais"));
    grdLocais->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLocais->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300)};
    grdLocais->ColumnsChanged();
    linha->addWidget(grdLocais, 1);
    auto* coluna = new QVBoxLayout;
    coluna->addWidget(new QLabel(QStringLiteral("Tipo"), pagina));
    cbxTipo = new QComboBox(pagina);
    cbxTipo->setObjectName(QStringLiteral("cbxTipo"));
    cbxTipo->addItems({QStringLiteral("Em Terceiros"), QStringLiteral("De Terceiros"), QStringLiteral("Proprio")});
    coluna->addWidget(cbxTipo);
    coluna->addStretch(1);
    linha->addLayout(coluna);
    paginas->addTab(pagina, QStringLiteral("Produtos De/Com Terceiro"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paginas);

    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    TLocalEstoqueTerceiros::SqlLocais(empresa).AplicaEm(m_locais.get());
    m_ds->SetDataSet(m_locais.get());
    grdLocais->SetDataSource(m_ds);
    m_ds->OnDataChange = [this](TKxDataSource*, TKxField* campo) {
        if (!campo)
            MostraTipo();
    };
    connect(cbxTipo, &QComboBox::activated, this, [this] {
        KxProtege([&] {
            GravaTipo();
        });
    });
    m_locais->Open();
    MostraTipo();
}

TFrmConfiguracaoTerceirosNNF::~TFrmConfiguracaoTerceirosNNF()
{
    m_ds->SetDataSet(nullptr);
}

void TFrmConfiguracaoTerceirosNNF::Executa(QWidget* parent)
{
    TFrmConfiguracaoTerceirosNNF tela(parent);
    tela.exec();
}

void TFrmConfiguracaoTerceirosNNF::MostraTipo()
{
    const int local = m_locais->Active() && !m_locais->IsEmpty()
                          ? m_locais->FieldByName(QStringLiteral("PK_LOCALESTOQUE"))->AsInteger()
                          : 0;
    const QSignalBlocker bloqueio(cbxTipo);
    const std::optional<int> tipo = local != 0 ? TLocalEstoqueTerceiros::Tipo(local) : std::nullopt;
    cbxTipo->setCurrentIndex(tipo && *tipo >= 0 && *tipo <= 2 ? *tipo : -1);
}

void TFrmConfiguracaoTerceirosNNF::GravaTipo()
{
    if (!m_locais->Active() || m_locais->IsEmpty() || cbxTipo->currentIndex() < 0)
        return;
    TLocalEstoqueTerceiros::Marca(m_locais->FieldByName(QStringLiteral("PK_LOCALESTOQUE"))->AsInteger(),
                                  cbxTipo->currentIndex());
}
