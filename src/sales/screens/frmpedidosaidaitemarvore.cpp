#include "frmpedidosaidaitemarvore.h"

#include "pedidosaidahandle.h"

#include "empresa.h"
#include "kxboundedit.h"  // complete for the look-up's guarded pointer
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbcheckbox.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "produtodao.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace frmpedidosaidaitemarvore {

const TKxDecimal kCem = TKxDecimal::FromInt(100);

struct TColuna {
    const char* nome;
    TFieldType tipo;
    int tamanho;
};

const TColuna kColunas[] = {
    {"PK_ITEMPEDIDOSAIDAARV", ftInteger, 0}, {"FK_ITEMPEDIDOSAIDA", ftInteger, 0}, {"FK_PRODUTO", ftString, 30},
    {"FK_PRODUTOFILHO", ftString, 30},       {"FK_TIPOMATERIAPRIMA", ftInteger, 0}, {"COMPRIMENTO", ftBCD, 4},
    {"LARGURA", ftBCD, 4},                   {"ALTURA", ftBCD, 4},                  {"QUANTIDADE", ftBCD, 4},
    {"CUSTOUNIT", ftBCD, 4},                 {"CUSTOTOTAL", ftBCD, 4},              {"PERDA", ftBCD, 4},
    {"QTDEPECAS", ftBCD, 4},                 {"ORDEM", ftInteger, 0},               {"VALORFIXO", ftString, 1},
    {"OBSERVACAO", ftString, 500},
};

TKxDecimal Decimal(const TKxField* campo)
{
    TKxDecimal valor;
    if (campo && !campo->IsNull())
        TKxDecimal::TryParse(campo->AsString(), &valor);
    return valor;
}

TKxDecimal Decimal(TKxClientDataSet* dados, const char* nome)
{
    return Decimal(dados->FieldByName(QString::fromLatin1(nome)));
}

void Escreve(TKxClientDataSet* dados, const char* nome, const TKxDecimal& valor)
{
    dados->FieldByName(QString::fromLatin1(nome))->SetAsBCD(valor.Rescaled(4));
}

// The product of the measures above 0; 1 when none is.
TKxDecimal ProdutoMedidas(std::initializer_list<TKxDecimal> medidas)
{
    TKxDecimal produto = TKxDecimal::FromInt(1);
    for (const TKxDecimal& medida : medidas)
        if (medida > TKxDecimal())
            produto = RoundDecimals(produto * medida, 8);
    return produto;
}

// "1" fixed value; the order item's copy stores it as a number.
bool ValorFixo(const TKxField* campo)
{
    const QString texto = campo ? campo->AsString().trimmed() : QString();
    TKxDecimal numero;
    return texto == QLatin1String("1") || (TKxDecimal::TryParse(texto, &numero) && !numero.IsZero());
}

TKxDBEdit* Edit(QWidget* pai, const char* nome, const QString& legenda, TKxDataSource* ds, const char* campo)
{
    auto* edit = new TKxDBEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetCaption(legenda);
    edit->SetDataSource(ds);
    edit->SetDataField(QString::fromLatin1(campo));
    return edit;
}

int EmpresaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return empresa && empresa->Active() && !empresa->IsEmpty() ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas) : 0;
}

} // namespace frmpedidosaidaitemarvore

TFrmPedidoSaidaItemArvore::TFrmPedidoSaidaItemArvore(qint64 item, const QString& produto, QWidget* parent)
    : QDialog(parent), m_item(item), m_produto(produto)
{
    using namespace frmpedidosaidaitemarvore;
    setObjectName(QStringLiteral("FrmPedidoSaidaItemArvore"));
    setWindowTitle(QStringLiteral("Detalhes do produto"));
    resize(760, 560);

    m_arvore = std::make_unique<TKxDataSet>();
    for (const TColuna& coluna : kColunas) {
        TKxFieldDef definicao{QString::fromLatin1(coluna.nome), coluna.tipo, coluna.tamanho, 0, false, {}};
        if (coluna.tipo == ftBCD)
            definicao.Precision = 18;
        m_arvore->FieldDefs().append(definicao);
    }
    m_arvore->CreateDataSet();
    m_ds = new TKxDataSource(this);
    m_ds->SetDataSet(m_arvore.get());

    auto* layout = new QVBoxLayout(this);
    lblProdutoPai = new QLabel(this);
    lblProdutoPai->setObjectName(QStringLiteral("lblProdutoPai"));
    layout->addWidget(lblProdutoPai);
    gdArvore = new TKxDbGrid(this);
    gdArvore->setObjectName(QStringLiteral("gdLotes"));
    gdArvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdArvore->SetDataSource(m_ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    gdArvore->Columns() = {coluna(QStringLiteral("FK_PRODUTOFILHO"), QStringLiteral("Produto"), 100),
                           coluna(QStringLiteral("FK_PRODUTOFILHO"), QString::fromUtf8("Descrição"), 220),
                           coluna(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 90),
                           coluna(QStringLiteral("FK_TIPOMATERIAPRIMA"), QStringLiteral("Tipo"), 120),
                           coluna(QStringLiteral("ORDEM"), QStringLiteral("Ord."), 50)};
    gdArvore->ColumnsChanged();
    gdArvore->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& coluna) {
        if (!field)
            return;
        if (coluna.Title == QString::fromUtf8("Descrição"))
            text = TSqlComando{QStringLiteral("SELECT DESCRICAO FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                               {{QStringLiteral("P"), text.trimmed()}}}
                       .PrimeiroValor()
                       .toString();
        else if (coluna.FieldName == QLatin1String("FK_TIPOMATERIAPRIMA") && !text.trimmed().isEmpty())
            text = TSqlComando{QStringLiteral("SELECT DESCRICAO FROM TIPOMATERIAPRIMA WHERE PK_TIPOMATERIAPRIMA = :P"),
                               {{QStringLiteral("P"), text.trimmed().toLongLong()}}}
                       .PrimeiroValor()
                       .toString();
    };
    layout->addWidget(gdArvore, 1);

    auto* painel = new QWidget(this);
    auto* grade = new QGridLayout(painel);
    lbProdutoFilho = new TKxLocateCode(painel);
    lbProdutoFilho->setObjectName(QStringLiteral("lbProdutoFilho"));
    lbProdutoFilho->SetCaption(QStringLiteral("Produto"));
    lbProdutoFilho->LocateTable = QStringLiteral("View_FatProduto");
    lbProdutoFilho->SetLocateKeyField(QStringLiteral("PK_PRODUTO"));
    lbProdutoFilho->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    lbProdutoFilho->SetDataSource(m_ds);
    lbProdutoFilho->SetDataField(QStringLiteral("FK_PRODUTOFILHO"));
    fk_tipomateriaprima = new TKxLocateCode(painel);
    fk_tipomateriaprima->setObjectName(QStringLiteral("fk_tipomateriaprima"));
    fk_tipomateriaprima->SetCaption(QString::fromUtf8("Tipo da Matéria-prima "));
    fk_tipomateriaprima->LocateTable = QStringLiteral("TIPOMATERIAPRIMA");
    fk_tipomateriaprima->SetLocateKeyField(QStringLiteral("PK_TIPOMATERIAPRIMA"));
    fk_tipomateriaprima->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
    fk_tipomateriaprima->SetDataSource(m_ds);
    fk_tipomateriaprima->SetDataField(QStringLiteral("FK_TIPOMATERIAPRIMA"));
    qtde = Edit(painel, "qtde", QStringLiteral("Quantidade"), m_ds, "QUANTIDADE");
    perda = Edit(painel, "perda", QStringLiteral("% Perda"), m_ds, "PERDA");
    custounit = Edit(painel, "custounit", QStringLiteral("Custo Unit."), m_ds, "CUSTOUNIT");
    comprimento = Edit(painel, "comprimento", QStringLiteral("Comprimento"), m_ds, "COMPRIMENTO");
    largura = Edit(painel, "largura", QStringLiteral("Largura"), m_ds, "LARGURA");
    altura = Edit(painel, "altura", QStringLiteral("Altura"), m_ds, "ALTURA");
    custototal = Edit(painel, "custototal", QStringLiteral("Custo Total"), m_ds, "CUSTOTOTAL");
    qtdepecas = Edit(painel, "qtdepecas", QString::fromUtf8("Gramas ou Peças"), m_ds, "QTDEPECAS");
    ordem = Edit(painel, "ordem", QStringLiteral("Ordem"), m_ds, "ORDEM");
    observacao = Edit(painel, "observacao", QStringLiteral("Observacao"), m_ds, "OBSERVACAO");
    observacao->SetReadOnly(true);
    valorfixo = new TKxDbCheckBox(painel);
    valorfixo->setObjectName(QStringLiteral("valorfixo"));
    valorfixo->setText(QStringLiteral("Valor fixo"));
    valorfixo->SetDataSource(m_ds);
    valorfixo->SetDataField(QStringLiteral("VALORFIXO"));
    valorfixo->SetValueChecked(QStringLiteral("1"));
    valorfixo->SetValueUnchecked(QStringLiteral("0"));
    grade->addWidget(lbProdutoFilho, 0, 0, 1, 2);
    grade->addWidget(fk_tipomateriaprima, 0, 2, 1, 2);
    int posicao = 0;
    for (QWidget* edit : std::initializer_list<QWidget*>{qtde, perda, custounit, custototal, comprimento, largura,
                                                          altura, qtdepecas, ordem, valorfixo}) {
        grade->addWidget(edit, 1 + posicao / 5, posicao % 5);
        ++posicao;
    }
    grade->addWidget(observacao, 3, 0, 1, 5);
    layout->addWidget(painel);

    auto* resumo = new QHBoxLayout;
    const auto campoResumo = [this, resumo](const char* nome, const QString& legenda, bool habilitado) {
        resumo->addWidget(new QLabel(legenda, this));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(nome));
        edit->setAlignment(Qt::AlignRight);
        edit->setEnabled(habilitado);
        resumo->addWidget(edit);
        return edit;
    };
    resumo->addWidget(new QLabel(QStringLiteral("Produto Final: ") + produto, this));
    edtMargemLucro = campoResumo("MargemLucro", QStringLiteral("Margem Lucro"), true);
    edtCustoTotal = campoResumo("CustoTotal", QStringLiteral("Custo Total"), false);
    edtValorFinal = campoResumo("ValorFinal", QStringLiteral("Valor Final"), false);
    layout->addLayout(resumo);

    auto* botoes = new QHBoxLayout;
    btnIncluir = new QPushButton(QStringLiteral("Incluir"), this);
    btnIncluir->setObjectName(QStringLiteral("Button1"));
    btnExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    btnExcluir->setObjectName(QStringLiteral("Button2"));
    btnRecalcular = new QPushButton(QStringLiteral("Recalcular"), this);
    btnRecalcular->setObjectName(QStringLiteral("SpeedButton1"));
    btnFinish = new QPushButton(QStringLiteral("&Finalizar"), this);
    btnFinish->setObjectName(QStringLiteral("btnFinish"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* botao : {btnIncluir, btnExcluir, btnRecalcular})
        botoes->addWidget(botao);
    botoes->addStretch(1);
    botoes->addWidget(btnFinish);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);

    const auto protegido = [this](void (TFrmPedidoSaidaItemArvore::*acao)()) {
        return [this, acao] {
            KxProtege([&] {
                (this->*acao)();
            });
        };
    };
    connect(btnIncluir, &QPushButton::clicked, this, protegido(&TFrmPedidoSaidaItemArvore::btnIncluirClick));
    connect(btnExcluir, &QPushButton::clicked, this, protegido(&TFrmPedidoSaidaItemArvore::btnExcluirClick));
    connect(btnRecalcular, &QPushButton::clicked, this, protegido(&TFrmPedidoSaidaItemArvore::Recalcula));
    connect(btnFinish, &QPushButton::clicked, this, protegido(&TFrmPedidoSaidaItemArvore::btnFinishClick));
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtMargemLucro, &QLineEdit::editingFinished, this, protegido(&TFrmPedidoSaidaItemArvore::MargemLucroExit));
    perda->OnExit = [this](QWidget*) { CalculaCustoTotal(); };
    custounit->OnExit = [this](QWidget*) { CalculaCustoTotal(); };
    qtde->OnExit = [this](QWidget*) { qtdeExit(); };
    largura->OnExit = [this](QWidget*) { CalculaQuantidadePorMedidas(); };
    altura->OnExit = [this](QWidget*) { CalculaQuantidadePorMedidas(); };

    // The product's own margin and measures.
    lblProdutoPai->setText(QStringLiteral("Produto Pai: ") + produto);
    const QVariant margem = TSqlComando{QStringLiteral("SELECT MARGEMLUCRO FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                        {{QStringLiteral("P"), produto}}}
                                .PrimeiroValor();
    TKxDecimal margemLucro;
    if (margem.isValid() && !margem.isNull())
        TKxDecimal::TryParse(margem.toString(), &margemLucro);
    edtMargemLucro->setText(KxFormatDecimal(RoundValue(margemLucro)));
}

TFrmPedidoSaidaItemArvore::~TFrmPedidoSaidaItemArvore()
{
    m_ds->SetDataSet(nullptr);
}

std::optional<TKxDecimal> TFrmPedidoSaidaItemArvore::Executa(qint64 item, const QString& produto,
                                                             const TKxDecimal& largura, const TKxDecimal& comprimento,
                                                             const TKxDecimal& altura)
{
    TFrmPedidoSaidaItemArvore dialogo(item, produto);
    dialogo.CarregaArvore(largura, comprimento, altura);
    dialogo.exec();
    return dialogo.ValorFinal();
}

TKxDecimal TFrmPedidoSaidaItemArvore::CustoTotalLinha(const TKxDecimal& custoUnit, const TKxDecimal& quantidade,
                                                      bool valorFixo, const TKxDecimal& perda)
{
    TKxDecimal total = RoundDecimals(custoUnit * (valorFixo ? TKxDecimal::FromInt(1) : quantidade), 8);
    if (perda > TKxDecimal())
        total += RoundDecimals(total * perda, 10).Dividido(frmpedidosaidaitemarvore::kCem, 8);
    return RoundDecimals(total, 4);
}

TKxDecimal TFrmPedidoSaidaItemArvore::CustoMedio(const QString& componente) const
{
    return TProdutoDAO::GetCustoMedioUnitario(componente, frmpedidosaidaitemarvore::EmpresaSessao());
}

void TFrmPedidoSaidaItemArvore::CarregaArvore(const TKxDecimal& largura, const TKxDecimal& comprimento,
                                              const TKxDecimal& altura)
{
    using namespace frmpedidosaidaitemarvore;
    m_arvore->EmptyDataSet();
    std::unique_ptr<TKxDataSet> salvas =
        TSqlComando{QStringLiteral("SELECT * FROM ITEMPEDIDOSAIDAARV WHERE FK_ITEMPEDIDOSAIDA = :ITEM "
                                   "ORDER BY FK_TIPOMATERIAPRIMA, ORDEM, PK_ITEMPEDIDOSAIDAARV"),
                    {{QStringLiteral("ITEM"), m_item}}}
            .CriaQuery();
    salvas->Open();
    const bool doProduto = salvas->IsEmpty();
    std::unique_ptr<TKxDataSet> origem = std::move(salvas);
    TKxDecimal fator = TKxDecimal::FromInt(1);
    if (doProduto) {
        origem = TProdutoDAO::SqlArvoreProduto(m_produto).CriaQuery();
        origem->Open();
        if (!origem->IsEmpty()) {
            const TKxDecimal p = ProdutoMedidas({Decimal(origem.get(), "PCOMP"), Decimal(origem.get(), "PLARG"),
                                                 Decimal(origem.get(), "PALT")});
            const TKxDecimal m = ProdutoMedidas({largura, comprimento, altura});
            fator = m.Dividido(p, 8);
        }
    }
    for (origem->First(); !origem->Eof(); origem->Next()) {
        m_arvore->Append();
        for (const TColuna& coluna : kColunas) {
            const QString nome = QString::fromLatin1(coluna.nome);
            const TKxField* campo = origem->FindField(nome);
            if (!campo || campo->IsNull())
                continue;
            if (nome == QLatin1String("VALORFIXO"))
                m_arvore->FieldByName(nome)->SetAsString(ValorFixo(campo) ? QStringLiteral("1") : QStringLiteral("0"));
            else
                m_arvore->FieldByName(nome)->SetValue(campo->Value());
        }
        if (m_arvore->FieldByName(QStringLiteral("VALORFIXO"))->IsNull())
            m_arvore->FieldByName(QStringLiteral("VALORFIXO"))->SetAsString(QStringLiteral("0"));
        if (doProduto) {
            m_arvore->FieldByName(QStringLiteral("PK_ITEMPEDIDOSAIDAARV"))->Clear();
            m_arvore->FieldByName(QStringLiteral("FK_ITEMPEDIDOSAIDA"))->SetAsLargeInt(m_item);
            Escreve(m_arvore.get(), "QUANTIDADE", RoundDecimals(Decimal(m_arvore.get(), "QUANTIDADE") * fator, 4));
            Escreve(m_arvore.get(), "CUSTOUNIT", RoundDecimals(Decimal(m_arvore.get(), "CUSTOUNIT") * fator, 4));
        }
        const bool fixo = ValorFixo(m_arvore->FieldByName(QStringLiteral("VALORFIXO")));
        if (!fixo && Decimal(m_arvore.get(), "CUSTOUNIT").IsZero())
            Escreve(m_arvore.get(), "CUSTOUNIT",
                    CustoMedio(m_arvore->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString()));
        Escreve(m_arvore.get(), "CUSTOTOTAL",
                CustoTotalLinha(Decimal(m_arvore.get(), "CUSTOUNIT"), Decimal(m_arvore.get(), "QUANTIDADE"), fixo,
                                Decimal(m_arvore.get(), "PERDA")));
        m_arvore->Post();
    }
    m_arvore->First();
    if (!m_arvore->IsEmpty())
        m_arvore->Edit();
}

void TFrmPedidoSaidaItemArvore::CalculaCustoTotal()
{
    using namespace frmpedidosaidaitemarvore;
    if (m_arvore->State() != dsEdit && m_arvore->State() != dsInsert)
        return;
    Escreve(m_arvore.get(), "CUSTOTOTAL",
            CustoTotalLinha(Decimal(m_arvore.get(), "CUSTOUNIT"), Decimal(m_arvore.get(), "QUANTIDADE"),
                            ValorFixo(m_arvore->FieldByName(QStringLiteral("VALORFIXO"))),
                            Decimal(m_arvore.get(), "PERDA")));
    m_arvore->Post();
    m_arvore->Edit();
}

void TFrmPedidoSaidaItemArvore::qtdeExit()
{
    using namespace frmpedidosaidaitemarvore;
    if (m_arvore->State() != dsEdit && m_arvore->State() != dsInsert)
        return;
    const TKxDecimal medio = CustoMedio(m_arvore->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString());
    const TKxDecimal unitario = Decimal(m_arvore.get(), "CUSTOUNIT");
    if (unitario.IsZero() || unitario != medio) {
        if (Pergunta(QString::fromUtf8("Deseja utilizar o Custo Médio atual dos itens?")) == IDYES)
            Escreve(m_arvore.get(), "CUSTOUNIT", medio);
    }
    CalculaCustoTotal();
}

void TFrmPedidoSaidaItemArvore::CalculaQuantidadePorMedidas()
{
    using namespace frmpedidosaidaitemarvore;
    if (m_arvore->State() != dsEdit && m_arvore->State() != dsInsert)
        return;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (!empresa || !empresa->Active() || empresa->IsEmpty())
        return;
    const QString preferencia =
        TSqlComando{QStringLiteral("SELECT CalcQtdePorMedidas FROM FATPREFERENCIA WHERE PK_PREFERENCIA = :PREF"),
                    {{QStringLiteral("PREF"), empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia)}}}
            .PrimeiroValor()
            .toString()
            .trimmed();
    if (preferencia != QLatin1String("1"))
        return;
    const QString componente = m_arvore->FieldByName(QStringLiteral("FK_PRODUTOFILHO"))->AsString().trimmed();
    std::unique_ptr<TKxDataSet> produto =
        TSqlComando{QStringLiteral("SELECT PESOLIQUIDO, COMPRIMENTO, LARGURA, ALTURA FROM FATPRODUTO "
                                   "WHERE PK_PRODUTO = :P"),
                    {{QStringLiteral("P"), componente}}}
            .CriaQuery();
    produto->Open();
    if (produto->IsEmpty())
        return;
    const TKxDecimal pecas = Decimal(m_arvore.get(), "QTDEPECAS");
    const TKxDecimal peso = Decimal(produto.get(), "PESOLIQUIDO");
    if (peso > TKxDecimal()) {
        if (pecas > TKxDecimal())
            Escreve(m_arvore.get(), "QUANTIDADE", pecas.Dividido(peso, 4));
        return;
    }
    const TKxDecimal c = ProdutoMedidas(
        {Decimal(produto.get(), "COMPRIMENTO"), Decimal(produto.get(), "LARGURA"), Decimal(produto.get(), "ALTURA")});
    const TKxDecimal r = ProdutoMedidas({Decimal(m_arvore.get(), "COMPRIMENTO"), Decimal(m_arvore.get(), "LARGURA"),
                                         Decimal(m_arvore.get(), "ALTURA")});
    if (c == TKxDecimal::FromInt(1)) {
        Mensagem(QString::fromUtf8("Medidas padrões do item [") + componente +
                 QString::fromUtf8("] não informadas no cadastro "));
        return;
    }
    TKxDecimal quantidade = r.Dividido(c, 8);
    if (pecas > TKxDecimal())
        quantidade = quantidade * pecas;
    Escreve(m_arvore.get(), "QUANTIDADE", RoundDecimals(quantidade, 4));
}

TKxDecimal TFrmPedidoSaidaItemArvore::MargemLucro() const
{
    TKxDecimal margem;
    TKxDecimal::TryParse(edtMargemLucro->text().trimmed(), &margem);
    return margem;
}

void TFrmPedidoSaidaItemArvore::MostraResumo()
{
    edtCustoTotal->setText(KxFormatDecimal(RoundValue(m_custoTotal)));
    edtValorFinal->setText(m_valorFinal ? KxFormatDecimal(RoundValue(*m_valorFinal)) : QString());
}

void TFrmPedidoSaidaItemArvore::Recalcula()
{
    using namespace frmpedidosaidaitemarvore;
    if (m_arvore->State() == dsEdit || m_arvore->State() == dsInsert)
        m_arvore->Post();
    TKxDecimal soma(0, 4);
    for (m_arvore->First(); !m_arvore->Eof(); m_arvore->Next())
        soma += Decimal(m_arvore.get(), "CUSTOTOTAL");
    m_custoTotal = soma;
    m_valorFinal = RoundDecimals(soma + (soma * MargemLucro()).Dividido(kCem, 8), 4);
    m_arvore->First();
    if (!m_arvore->IsEmpty())
        m_arvore->Edit();
    MostraResumo();
}

void TFrmPedidoSaidaItemArvore::MargemLucroExit()
{
    m_valorFinal =
        RoundDecimals(m_custoTotal + (m_custoTotal * MargemLucro()).Dividido(frmpedidosaidaitemarvore::kCem, 8), 4);
    MostraResumo();
}

void TFrmPedidoSaidaItemArvore::btnIncluirClick()
{
    using namespace frmpedidosaidaitemarvore;
    if (m_arvore->State() == dsEdit || m_arvore->State() == dsInsert)
        m_arvore->Post();
    m_arvore->Append();
    m_arvore->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(m_produto);
    m_arvore->FieldByName(QStringLiteral("FK_ITEMPEDIDOSAIDA"))->SetAsLargeInt(m_item);
    for (const char* medida : {"ALTURA", "COMPRIMENTO", "LARGURA"})
        Escreve(m_arvore.get(), medida, TKxDecimal());
    Escreve(m_arvore.get(), "QUANTIDADE", TKxDecimal::FromInt(1));
    m_arvore->FieldByName(QStringLiteral("ORDEM"))->SetAsInteger(0);
    m_arvore->FieldByName(QStringLiteral("VALORFIXO"))->SetAsString(QStringLiteral("0"));
    m_arvore->Post();
    m_arvore->Edit();
    if (lbProdutoFilho->isVisible())
        lbProdutoFilho->setFocus();
}

void TFrmPedidoSaidaItemArvore::btnExcluirClick()
{
    if (m_arvore->IsEmpty())
        return;
    if (Pergunta(QStringLiteral("Deseja realmente excluir esse Registro?")) != IDYES)
        return;
    if (m_arvore->State() == dsEdit || m_arvore->State() == dsInsert)
        m_arvore->Cancel();
    m_arvore->Delete();
}

// The saved tree goes and the dialog's rows take its place together: a
// failure half-way keeps the tree that was there.
void TFrmPedidoSaidaItemArvore::Grava()
{
    if (m_arvore->State() == dsEdit || m_arvore->State() == dsInsert)
        m_arvore->Post();
    TKxConnection* conexao = GetDefaultConnection();
    TKxTransacao transacao(conexao);
    kxsql::Exec(conexao, QStringLiteral("DELETE FROM ITEMPEDIDOSAIDAARV WHERE FK_ITEMPEDIDOSAIDA = :ITEM"),
                {{QStringLiteral("ITEM"), m_item}});
    TPedidoSaidaHandle::CopiarArvoreItem(*m_arvore, m_item);
    transacao.Commit();
    m_arvore->First();
}

void TFrmPedidoSaidaItemArvore::btnFinishClick()
{
    Grava();
    accept();
}
