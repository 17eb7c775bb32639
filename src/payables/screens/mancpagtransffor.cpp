#include "mancpagtransffor.h"

#include "fincpag.h"

#include "empresa.h"
#include "finpreferencia.h"
#include "finfiltros.h"
#include "formlauncher.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxconnection.h"
#include "labeldbedit.h"
#include "runtimesession.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace mancpagtransffor {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

template <class F>
void Protegido(F&& acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
    } catch (...) {
        KxShowError(std::current_exception());
    }
}

void Campo(TKxDataSet* ds, const char* nome, TFieldType tipo)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    ds->FieldDefs().append(def);
}

const char* const kCondicaoFornecedor = "(Fornecedor = '1' Or ReceitaDespesa = 'D' or PreCliente = '1')";

}  // namespace mancpagtransffor

TmanCPagTransfFor::TmanCPagTransfFor(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    using namespace mancpagtransffor;
    setObjectName(QStringLiteral("manCPagTransfFor"));
    SetCaption(U("Transferência de Título"));
    m_titulo = TEntidadeCustom::Create<TfinCPag>();

    qNovo = new TKxDataSet(this);
    Campo(qNovo, "FK_CLIFOR", ftInteger);
    Campo(qNovo, "DTVENCIMENTO", ftDate);
    Campo(qNovo, "DTEMISSAO", ftDate);
    qNovo->CreateDataSet();
    qRateio = new TKxDataSet(this);
    Campo(qRateio, "PK_APROPFINAN", ftInteger);
    Campo(qRateio, "PK_CENTROCUSTO", ftInteger);
    qRateio->CreateDataSet();
    qRateio->Append();
    DS = new TKxDataSource(this);
    DS->SetDataSet(m_titulo->DataSet());
    DSNew = new TKxDataSource(this);
    DSNew->SetDataSet(qNovo);
    DsRateioApropFinan = new TKxDataSource(this);
    DsRateioApropFinan->SetDataSet(qRateio);

    const auto edit = [this](TKxDataSource* ds, const char* nome, const QString& caption, const char* campo) {
        auto* e = new TLabelDBEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    const auto localiza = [this](TKxDataSource* ds, const char* nome, const QString& caption, const char* tabela,
                                 const char* chave, const char* busca, const char* campo) {
        auto* l = new TKxLocateCode(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(caption);
        l->LocateTable = QString::fromLatin1(tabela);
        l->SetLocateKeyField(QString::fromLatin1(chave));
        l->SetLocateSearchFields(QString::fromLatin1(busca));
        l->SetDataSource(ds);
        l->SetDataField(QString::fromLatin1(campo));
        return l;
    };
    NUMDOCTO = edit(DS, "NUMDOCTO", U("Número Documento"), "NUMDOCTO");
    NUMDOCTO->SetReadOnly(true);
    FK_CliForAtual = localiza(DS, "FK_CliForAtual", QStringLiteral("Fornecedor Atual"), "AllCliFor", "PK_CLIFOR",
                              "Nome;NomeResumido;CPF", "FK_CLIFOR");
    FK_CliForAtual->SetLocateWhere(QString::fromLatin1(kCondicaoFornecedor));
    FK_CliForAtual->setEnabled(false);
    DTVENCIMENTO = edit(DS, "DTVENCIMENTO", QStringLiteral("Data Vencimento Atual"), "DTVENCIMENTO");
    DTVENCIMENTO->SetReadOnly(true);
    DTEMISSAO = edit(DS, "DTEMISSAO", U("Data Emissão Atual"), "DTEMISSAO");
    DTEMISSAO->SetReadOnly(true);
    FK_CliForDestino = localiza(DSNew, "FK_CliForDestino", QStringLiteral("Fornecedor Destino"), "AllCliFor",
                                "PK_CLIFOR", "Nome;NomeResumido;CPF", "FK_CLIFOR");
    FK_CliForDestino->SetLocateWhere(QString::fromLatin1(kCondicaoFornecedor));
    DtVencimentoDestino = edit(DSNew, "DtVencimentoDestino", QStringLiteral("Data Vencimento Destino"), "DTVENCIMENTO");
    DtEmissaoDestino = edit(DSNew, "DtEmissaoDestino", U("Data Emissão Destino"), "DTEMISSAO");
    FK_ApropFinan = localiza(DsRateioApropFinan, "FK_ApropFinan", U("Apropriação Financeira Destino"),
                             "FinApropFinan", "Pk_ApropFinan", "Descricao", "PK_APROPFINAN");
    FK_CentroCusto = localiza(DsRateioApropFinan, "FK_CentroCusto", QStringLiteral("Centro Custo Destino"),
                              "VIEWAPROP_EM_CCUSTO", "PK_CENTROCUSTO", "DESCRICAO_CUSTO;APELIDO;PK_APROPFINAN",
                              "PK_CENTROCUSTO");
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setEnabled(false);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(NUMDOCTO, 0, 0);
    grid->addWidget(FK_CliForAtual, 1, 0, 1, 2);
    grid->addWidget(DTVENCIMENTO, 2, 0);
    grid->addWidget(DTEMISSAO, 2, 1);
    grid->addWidget(FK_CliForDestino, 3, 0, 1, 2);
    grid->addWidget(DtVencimentoDestino, 4, 0);
    grid->addWidget(DtEmissaoDestino, 4, 1);
    grid->addWidget(FK_ApropFinan, 5, 0, 1, 2);
    grid->addWidget(FK_CentroCusto, 6, 0, 1, 2);
    layout->addLayout(grid);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);

    FK_CliForDestino->OnExit = [this](QWidget*) { FK_CliForDestinoExit(); };
    FK_CliForDestino->AfterSetField = [this](QObject*) { FK_CliForDestinoExit(); };
    FK_ApropFinan->BeforeSearch = [this](QObject*) {
        FK_ApropFinan->SetLocateWhere(QStringLiteral("Tipo = 'D' AND Ativo = '1'"));
    };
    FK_CentroCusto->BeforeSearch = [this](QObject*) {
        if (!VerificaApropriacao())
            throw EKxAbort();
        qint64 matriz = 0;
        const qint64 empresa = finfiltros::EmpresaCarregada();
        const auto linhas = kxsql::Select(GetDefaultConnection(),
                                          QStringLiteral("SELECT FK_MATRIZ FROM ALLEMPRESAS WHERE PK_EMPRESAS = :E"),
                                          {{QStringLiteral("E"), empresa}});
        if (!linhas.isEmpty() && !linhas[0][0].isNull())
            matriz = linhas[0][0].toLongLong();
        FK_CentroCusto->SetLocateWhere(
            QStringLiteral("FK_Empresas in (%1,%2) AND PK_APROPFINAN = %3")
                .arg(empresa)
                .arg(matriz)
                .arg(qRateio->FieldByName(QStringLiteral("PK_APROPFINAN"))->AsLargeInt()));
    };
    connect(btnOk, &QPushButton::clicked, this, [this] { Protegido([this] { btnOkClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

TmanCPagTransfFor::~TmanCPagTransfFor() = default;

bool TmanCPagTransfFor::Executa(qint64 titulo, QWidget* parent)
{
    TmanCPagTransfFor dialogo(parent);
    dialogo.CreateForm();
    dialogo.SetTitulo(titulo);
    KxExecModal(&dialogo);
    return dialogo.Transferiu();
}

void TmanCPagTransfFor::SetTitulo(qint64 titulo)
{
    m_chave = titulo;
    m_titulo->Load(titulo);
    TKxDataSet* t = m_titulo->DataSet();
    if (qNovo->IsEmpty())
        qNovo->Append();
    else
        qNovo->Edit();
    if (!t->IsEmpty()) {
        for (const char* campo : {"DTVENCIMENTO", "DTEMISSAO"}) {
            TKxField* origem = t->FieldByName(QString::fromLatin1(campo));
            if (!origem->IsNull())
                qNovo->FieldByName(QString::fromLatin1(campo))->SetAsDate(origem->AsDate());
        }
    }
}

void TmanCPagTransfFor::FK_CliForDestinoExit()
{
    const qint64 fornecedor = qNovo->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    bool existe = false;
    if (fornecedor > 0)
        existe = !kxsql::Select(GetDefaultConnection(),
                                QStringLiteral("SELECT 1 FROM ALLCLIFOR WHERE PK_CLIFOR = :K AND ") +
                                    QString::fromLatin1(mancpagtransffor::kCondicaoFornecedor),
                                {{QStringLiteral("K"), fornecedor}})
                      .isEmpty();
    btnOk->setEnabled(existe);
}

bool TmanCPagTransfFor::VerificaApropriacao()
{
    if (qRateio->FieldByName(QStringLiteral("PK_APROPFINAN"))->AsLargeInt() > 0)
        return true;
    Mensagem(mancpagtransffor::U("Obrigatório informar o Código de Apropriação para o Rateio !"));
    return false;
}

bool TmanCPagTransfFor::VerificaCentroCusto()
{
    if (!TfinPreferencia::ExigeCentroCusto() || qRateio->FieldByName(QStringLiteral("PK_CENTROCUSTO"))->AsLargeInt() > 0)
        return true;
    Mensagem(mancpagtransffor::U("Obrigatório informar o Código de Centro de Custo para o Rateio !"));
    if (FK_CentroCusto->isVisible())
        FK_CentroCusto->setFocus();
    return false;
}

void TmanCPagTransfFor::btnOkClick()
{
    using namespace mancpagtransffor;
    if (!VerificaApropriacao() || !VerificaCentroCusto())
        return;
    if (Pergunta(U("Confirma transferência?")) != IDYES)
        return;
    for (TKxDataSet* ds : {qNovo, qRateio})
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Post();
    m_titulo->TransfereFornecedor(qNovo->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt(),
                                  qRateio->FieldByName(QStringLiteral("PK_APROPFINAN"))->AsLargeInt(),
                                  qRateio->FieldByName(QStringLiteral("PK_CENTROCUSTO"))->AsLargeInt(),
                                  qNovo->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate(),
                                  qNovo->FieldByName(QStringLiteral("DTEMISSAO"))->AsDate());
    m_resultado = true;
    accept();
}
