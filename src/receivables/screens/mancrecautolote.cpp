#include "mancrecautolote.h"

#include "fincrecauto.h"

#include "config.h"
#include "formpadraogeral.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "msgstack.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace mancrecautolote {

void Protegido(const std::function<void()>& acao)
{
    KxProtege([&] {
        acao();
    });
}

}  // namespace mancrecautolote

TmanCRecAutoLote::TmanCRecAutoLote(QWidget* parent)
    : TmanCRecAuto(parent)
{
    using mancrecautolote::Protegido;
    m_lote = true;
    setObjectName(QStringLiteral("manCRecAutoLote"));
    SetCaption(QStringLiteral("Cadastro de Receitas Fixas em Lote"));
    NumDocto->setVisible(false);
    TipoReceita->setVisible(false);
    MESANOINICIAL->SetMascara(QStringLiteral("99/9999;1;_"));
    FK_CliFor->SetCaption(QStringLiteral("Cliente Inicial"));
    FK_CliFor->SetLocateWhere(QStringLiteral("Cliente = '1' or RECEITADESPESA = 'R'"));

    m_clientes = std::make_unique<TKxClientDataSet>();
    TKxFieldDef chave;
    chave.Name = QStringLiteral("PK_CLIFOR");
    chave.DataType = ftInteger;
    TKxFieldDef nome;
    nome.Name = QStringLiteral("NOME");
    nome.Size = 100;
    m_clientes->FieldDefs() = {chave, nome};
    m_clientes->CreateDataSet();
    auto* dsClientes = new TKxDataSource(this);
    dsClientes->SetDataSet(m_clientes.get());
    dsClientes->AutoEdit = false;

    auto* selecao = new QWidget(tbsGeral);
    auto* linha = new QGridLayout(selecao);
    linha->setContentsMargins(0, 0, 0, 0);
    GridClientes = new TKxDbGrid(selecao);
    GridClientes->setObjectName(QStringLiteral("GridClientes"));
    GridClientes->SetDataSource(dsClientes);
    GridClientes->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CLIFOR"), QStringLiteral("Código"), 70),
                               TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome"), 260)};
    GridClientes->ColumnsChanged();
    linha->addWidget(GridClientes, 0, 0, 2, 1);

    rgFiltro = new QGroupBox(QStringLiteral("Tipo Seleção"), selecao);
    rgFiltro->setObjectName(QStringLiteral("rgFiltro"));
    auto* radios = new QGridLayout(rgFiltro);
    grpFiltro = new QButtonGroup(this);
    const QStringList tipos{QStringLiteral("Cód. Cliente"), QStringLiteral("Categoria   "), QStringLiteral("CEP")};
    for (int i = 0; i < tipos.size(); ++i) {
        auto* radio = new QRadioButton(tipos[i], rgFiltro);
        grpFiltro->addButton(radio, i);
        radios->addWidget(radio, i / 2, i % 2);
    }
    grpFiltro->button(0)->setChecked(true);
    linha->addWidget(rgFiltro, 0, 1);

    nbFiltroCli = new QStackedWidget(selecao);
    nbFiltroCli->setObjectName(QStringLiteral("nbFiltroCli"));
    auto pagina = [this](const char* nome) {
        auto* w = new QWidget(nbFiltroCli);
        w->setObjectName(QString::fromLatin1(nome));
        auto* l = new QGridLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        nbFiltroCli->addWidget(w);
        return l;
    };
    auto filtrar = [this](QGridLayout* l, int coluna) {
        auto* b = new QPushButton(QStringLiteral("Filtrar"), nbFiltroCli);
        b->setObjectName(QStringLiteral("btFiltroCod%1").arg(coluna));
        connect(b, &QPushButton::clicked, this, [this] { mancrecautolote::Protegido([this] { btFiltroCodClick(); }); });
        l->addWidget(b, 0, coluna);
    };
    QGridLayout* codCli = pagina("CodCli");
    FK_CliForFin = new TKxLocateCode(nbFiltroCli);
    FK_CliForFin->setObjectName(QStringLiteral("FK_CliForFin"));
    FK_CliForFin->SetCaption(QStringLiteral("Cliente Final"));
    FK_CliForFin->LocateTable = QStringLiteral("AllCliFor");
    FK_CliForFin->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    FK_CliForFin->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    FK_CliForFin->SetLocateDisplayField(QStringLiteral("Nome"));
    FK_CliForFin->SetLocateWhere(QStringLiteral("Cliente = '1' or RECEITADESPESA = 'R'"));
    FK_CliForFin->SetDataSource(DS);
    FK_CliForFin->SetDataField(QStringLiteral("FK_CLIFORFIN"));
    codCli->addWidget(FK_CliFor, 0, 0);
    codCli->addWidget(FK_CliForFin, 0, 1);
    filtrar(codCli, 2);
    QGridLayout* filtroCli = pagina("FiltroCli");
    FK_FILTRO = new TKxLocateCode(nbFiltroCli);
    FK_FILTRO->setObjectName(QStringLiteral("FK_FILTRO"));
    FK_FILTRO->SetCaption(QStringLiteral("Filtro"));
    FK_FILTRO->LocateTable = QStringLiteral("AllFiltro");
    FK_FILTRO->SetLocateKeyField(QStringLiteral("Pk_Filtro"));
    FK_FILTRO->SetLocateSearchFields(QStringLiteral("Descricao"));
    FK_FILTRO->SetLocateDisplayField(QStringLiteral("Descricao"));
    FK_FILTRO->SetLocateWhere(QStringLiteral("Tipo = '1'"));
    FK_FILTRO->SetDataSource(DS);
    FK_FILTRO->SetDataField(QStringLiteral("FK_FILTRO"));
    filtroCli->addWidget(FK_FILTRO, 0, 0, 1, 2);
    filtrar(filtroCli, 2);
    QGridLayout* cepCob = pagina("CepCob");
    auto cep = [this](const char* nome, const QString& caption) {
        auto* e = new TKxEdit(nbFiltroCli);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetMascara(QStringLiteral("00000\\-999;0;_"));
        return e;
    };
    meCEPIni = cep("meCEPIni", QStringLiteral("CEP Inicial"));
    meCEPFin = cep("meCEPFin", QStringLiteral("CEP Final"));
    cepCob->addWidget(meCEPIni, 0, 0);
    cepCob->addWidget(meCEPFin, 0, 1);
    filtrar(cepCob, 2);
    linha->addWidget(nbFiltroCli, 1, 1);
    static_cast<QGridLayout*>(tbsGeral->layout())->addWidget(selecao, 1, 0, 1, 2);
    static_cast<QGridLayout*>(tbsGeral->layout())->setRowStretch(1, 1);
    static_cast<QGridLayout*>(tbsGeral->layout())->setRowStretch(2, 0);

    connect(grpFiltro, &QButtonGroup::idClicked, this, [this](int) { Protegido([this] { rgFiltroClick(); }); });
}

TmanCRecAutoLote::~TmanCRecAutoLote() = default;

void TmanCRecAutoLote::FormCreate()
{
    TmanCRecAuto::FormCreate();
    rgFiltroClick();
    if (GetConfigGeral()->GetValue(QStringLiteral("TIPOFILTROUNICO")).toString().trimmed() == QLatin1String("1"))
        FK_FILTRO->SetLocateWhere(QString());
    // The filters register opens on the client categories.
    if (QAction* acao = FK_FILTRO->GetLocateAction())
        connect(acao, &QAction::triggered, FK_FILTRO, [] {
            if (TMsgStack* pilha = TFormPadraoGeral::PilhaMensagens ? TFormPadraoGeral::PilhaMensagens() : nullptr)
                pilha->Push(TMsgObject(), QStringLiteral("ManFiltros"), {QStringLiteral("1")});
        });
}

void TmanCRecAutoLote::rgFiltroClick()
{
    nbFiltroCli->setCurrentIndex(qMax(0, grpFiltro->checkedId()));
}

void TmanCRecAutoLote::btFiltroCodClick()
{
    QVector<TfinCRecAuto::TCliente> clientes;
    const auto campo = [this](const char* nome) { return qCRecAuto->FieldByName(QString::fromLatin1(nome)); };
    switch (grpFiltro->checkedId()) {
    case 0:
        clientes = TfinCRecAuto::ClientesPorCodigo(campo("FK_CLIFOR")->AsLargeInt(), campo("FK_CLIFORFIN")->AsLargeInt());
        break;
    case 1:
        clientes = TfinCRecAuto::ClientesPorCategoria(campo("FK_FILTRO")->AsLargeInt());
        break;
    default:
        clientes = TfinCRecAuto::ClientesPorCep(meCEPIni->MaskedText(), meCEPFin->MaskedText());
        break;
    }
    m_clientes->EmptyDataSet();
    for (const TfinCRecAuto::TCliente& cliente : clientes) {
        m_clientes->Append();
        m_clientes->FieldByName(QStringLiteral("PK_CLIFOR"))->SetAsLargeInt(cliente.chave);
        m_clientes->FieldByName(QStringLiteral("NOME"))->SetAsString(cliente.nome);
        m_clientes->Post();
    }
    m_clientes->First();
    GridClientes->Rebind();
    // The template's client is the first of the list, whatever the selection.
    if (!clientes.isEmpty() && qCRecAuto->Active() &&
        (qCRecAuto->State() == dsEdit || qCRecAuto->State() == dsInsert))
        campo("FK_CLIFOR")->SetAsLargeInt(clientes.first().chave);
}

QVector<qint64> TmanCRecAutoLote::ClientesDaLista() const
{
    QVector<qint64> chaves;
    for (int i = 0; i < m_clientes->RecordCount(); ++i)
        chaves.append(m_clientes->ValueAt(i, m_clientes->FieldByName(QStringLiteral("PK_CLIFOR"))->Index()).toLongLong());
    return chaves;
}
