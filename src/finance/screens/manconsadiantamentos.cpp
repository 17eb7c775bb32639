#include "manconsadiantamentos.h"

#include "kxclientdataset.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "sqlcomando.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TmanConsAdiantamentos::TmanConsAdiantamentos(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("manConsAdiantamentos"));
    SetCaption(QStringLiteral("Consulta Créditos/Adiantamentos"));
    resize(640, 420);
    qAdiantamentos = new TKxDataSet(this);
    qAdiantamentos->Name = QStringLiteral("qAdiantamentos");
    dsAdiantamentos = new TKxDataSource(this);
    dsAdiantamentos->SetDataSet(qAdiantamentos);
    dsAdiantamentos->AutoEdit = false;

    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    FK_CLIFOR = new TKxLocateCode(this);
    FK_CLIFOR->setObjectName(QStringLiteral("FK_CLIFOR"));
    FK_CLIFOR->SetCaption(QStringLiteral("Cliente"));
    FK_CLIFOR->LocateTable = QStringLiteral("AllCliFor");
    FK_CLIFOR->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    FK_CLIFOR->SetLocateSearchFields(QStringLiteral("Nome"));
    FK_CLIFOR->SetLocateDisplayField(QStringLiteral("Nome"));
    FK_CLIFOR->LocateListFields = QStringLiteral("CPF, NomeResumido, Referencia");
    topo->addWidget(FK_CLIFOR, 1);
    grpTipoLancto = new QGroupBox(QStringLiteral(" Filtrar Adiantamentos Lançados em "), this);
    grpTipoLancto->setObjectName(QStringLiteral("grpTipoLancto"));
    auto* radios = new QHBoxLayout(grpTipoLancto);
    grpTipo = new QButtonGroup(this);
    const QStringList opcoes{QStringLiteral("Ambos"), QStringLiteral("à Pagar"), QStringLiteral("à Receber")};
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* radio = new QRadioButton(opcoes[i], grpTipoLancto);
        grpTipo->addButton(radio, i);
        radios->addWidget(radio);
    }
    grpTipo->button(0)->setChecked(true);
    topo->addWidget(grpTipoLancto);
    layout->addLayout(topo);

    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->SetDataSource(dsAdiantamentos);
    dbg->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTADIANTAMENTO"), QStringLiteral("Dt. Adiantamento"), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALOR"), QStringLiteral("Descrição"), 170),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Origem"), 170),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALOR"), QStringLiteral("Valor Adiantamento"), 110),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("TIPO"), QStringLiteral("Tipo"), 40)};
    dbg->ColumnsChanged();
    dbg->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || column.FieldName != QLatin1String("VALOR"))
            return;
        const TKxDecimal valor = field->IsNull() ? TKxDecimal() : field->AsBCD();
        text = column.Title == QLatin1String("Descrição") ? Historico(valor)
                                                          : FormatByMask(QStringLiteral("###,###,##0.00"), valor.ToDouble());
    };
    layout->addWidget(dbg, 1);

    auto* base = new QHBoxLayout;
    edtSaldo = new TKxEdit(this);
    edtSaldo->setObjectName(QStringLiteral("edtSaldo"));
    edtSaldo->SetCaption(QStringLiteral("Saldo Atual  "));
    edtSaldo->setReadOnly(true);
    base->addWidget(edtSaldo);
    base->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("&Selecionar Saldo"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("seleciona valor do saldo atual"));
    btnRetornar = new QPushButton(QStringLiteral("&Retornar"), this);
    btnRetornar->setObjectName(QStringLiteral("btnRetornar"));
    btnRetornar->setToolTip(QStringLiteral("retorna a tela anterior ..."));
    base->addWidget(btnOk);
    base->addWidget(btnRetornar);
    layout->addLayout(base);

    auto protegido = [](const std::function<void()>& acao) {
        KxProtege([&] {
            acao();
        });
    };
    connect(btnOk, &QPushButton::clicked, this, [this, protegido] { protegido([this] { btnOkClick(); }); });
    connect(btnRetornar, &QPushButton::clicked, this, [this, protegido] { protegido([this] { btnRetornarClick(); }); });
    connect(grpTipo, &QButtonGroup::idClicked, this,
            [this, protegido](int) { protegido([this] { CarregaAdiantamentos(); }); });
}

TmanConsAdiantamentos::~TmanConsAdiantamentos() = default;

QString TmanConsAdiantamentos::Historico(const TKxDecimal& valor)
{
    if (valor.Sign() > 0)
        return QStringLiteral("Crédito de Adiantamento");
    if (valor.Sign() < 0)
        return QStringLiteral("Débito de Adiantamento");
    return QString();
}

void TmanConsAdiantamentos::FormCreate()
{
    TFormPadraoGeral::FormCreate();
    m_parte = std::make_unique<TKxClientDataSet>();
    TKxFieldDef campo;
    campo.Name = QStringLiteral("Fk_CliFor");
    campo.DataType = ftInteger;
    m_parte->FieldDefs().append(campo);
    m_parte->CreateDataSet();
    m_parte->Append();
    m_dsParte = new TKxDataSource(this);
    m_dsParte->SetDataSet(m_parte.get());
    m_dsParte->OnDataChange = [this](TKxDataSource*, TKxField*) {
        if (m_carregando)
            return;
        KxProtege([&] {
            CarregaAdiantamentos();
        });
    };
    FK_CLIFOR->SetDataSource(m_dsParte);
    FK_CLIFOR->SetDataField(QStringLiteral("Fk_CliFor"));
}

void TmanConsAdiantamentos::FormShow()
{
    TFormPadraoGeral::FormShow();
    FK_CLIFOR->SetCaption(TipoCliFor == QLatin1String("F") ? QStringLiteral("Nome do Fornecedor")
                                                           : QStringLiteral("Nome do Cliente"));
    if (m_parte)
        m_parte->FieldByName(QStringLiteral("Fk_CliFor"))->SetAsLargeInt(PkCliFor);
    CarregaAdiantamentos();
}

void TmanConsAdiantamentos::SetFiltro(int indice)
{
    if (QAbstractButton* botao = grpTipo->button(indice))
        botao->setChecked(true);
    CarregaAdiantamentos();
}

void TmanConsAdiantamentos::CarregaAdiantamentos()
{
    m_carregando = true;
    try {
        if (m_parte && m_parte->Active())
            PkCliFor = m_parte->FieldByName(QStringLiteral("Fk_CliFor"))->AsLargeInt();
        QString filtro;
        QVariantMap params{{QStringLiteral("CLIFOR"), PkCliFor}};
        if (grpTipo->checkedId() == 1 || grpTipo->checkedId() == 2) {
            filtro = QStringLiteral(" AND tipo = :TIPO");
            params.insert(QStringLiteral("TIPO"), grpTipo->checkedId() == 1 ? QStringLiteral("P") : QStringLiteral("R"));
        }
        TSqlComando lista{QStringLiteral("SELECT * FROM FinAdiantamentoCli WHERE fk_clifor = :CLIFOR") + filtro
                              + QStringLiteral(" ORDER BY dtadiantamento"),
                          params};
        lista.AplicaEm(qAdiantamentos);
        qAdiantamentos->Open();
        dbg->Rebind();
        TSqlComando saldo{QStringLiteral("SELECT SUM(valor) SaldoAtual FROM FinAdiantamentoCli WHERE fk_clifor = :CLIFOR")
                              + filtro,
                          params};
        const QVariant valor = saldo.PrimeiroValor();
        m_saldo = TKxDecimal();
        if (valor.isValid() && !valor.isNull()) {
            if (valor.userType() == qMetaTypeId<TKxDecimal>())
                m_saldo = valor.value<TKxDecimal>();
            else
                TKxDecimal::TryParse(valor.toString(), &m_saldo);
        }
        edtSaldo->setText(FormatByMask(ValueMask(), m_saldo.ToDouble()));
        btnOk->setEnabled(!qAdiantamentos->IsEmpty() && m_saldo.Sign() > 0);
    } catch (const EKxAbort&) {
        m_carregando = false;
        throw;
    } catch (const std::exception& erro) {
        m_carregando = false;
        Mensagem(QStringLiteral("Erro na consulta de adiantamentos !\r\n") + QString::fromUtf8(erro.what()), 0);
        return;
    }
    m_carregando = false;
}

void TmanConsAdiantamentos::btnOkClick()
{
    SaldoSelecionado = m_saldo;
    accept();
}

void TmanConsAdiantamentos::btnRetornarClick()
{
    SaldoSelecionado = TKxDecimal();
    reject();
}
