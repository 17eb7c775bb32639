#include "dmcli.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <utility>

namespace {

QPointer<TDmCli> s_dmCli;

// A set of the module with what the module itself declares on it: the columns
// that must hold a value before a row posts, and a check of its own that runs
// before each post whatever handler a screen puts in BeforePost.
class TDmCliDataSet final : public TKxDataSet {
public:
    using TKxDataSet::TKxDataSet;

    QStringList Obrigatorios;
    std::function<void()> ChecaAntesDeGravar;

protected:
    void DoAfterOpen() override
    {
        for (const QString& nome : std::as_const(Obrigatorios)) {
            if (TKxField* field = FindField(nome))
                field->Required = true;
        }
        TKxDataSet::DoAfterOpen();
    }

    void DoBeforePost() override
    {
        TKxDataSet::DoBeforePost();
        if (ChecaAntesDeGravar && (State() == dsEdit || State() == dsInsert))
            ChecaAntesDeGravar();
    }
};

} // namespace

TDmCli::TDmCli(QObject* owner)
    : QObject(owner)
{
    auto query = [this](const char* name, const QString& sql, bool keys, TKxDataSet* master) {
        auto* dataSet = new TDmCliDataSet(this);
        dataSet->SetConnection(TKxConnection::GetDefault());
        dataSet->SetCommandText(sql);
        dataSet->setObjectName(QString::fromLatin1(name));
        dataSet->Name = QString::fromLatin1(name);
        dataSet->SetCommandUpperCase(true);
        dataSet->SetRefreshCache(keys);
        if (master)
            dataSet->SetMasterTable(master);
        return static_cast<TKxDataSet*>(dataSet);
    };
    auto source = [this](const char* name, TKxDataSet* dataSet, bool autoEdit) {
        auto* dataSource = new TKxDataSource(this);
        dataSource->setObjectName(QString::fromLatin1(name));
        dataSource->SetDataSet(dataSet);
        dataSource->AutoEdit = autoEdit;
        return dataSource;
    };
    const QString crlf = QStringLiteral("\r\n");

    qCliFor = query("qCliFor",
                    QStringLiteral("SELECT * FROM ALLCLIFOR") + crlf + QStringLiteral("WHERE PK_CLIFOR =:PK_CLIFOR"), true,
                    nullptr);
    qEndCliFor = query("qEndCliFor", QStringLiteral("SELECT * FROM ALLENDCLIFOR WHERE FK_CLIFOR = :PK_CLIFOR"), true,
                       qCliFor);
    qContatoCliFor = query("qContatoCliFor",
                           QStringLiteral("SELECT * FROM  ALLCONTATOCLIFOR WHERE FK_CLIFOR = :PK_CLIFOR"), true, qCliFor);
    qFatPrecoCliente = query("qFatPrecoCliente",
                             QStringLiteral("SELECT * FROM FATPRECOCLIENTE WHERE FK_CLIFOR = :PK_CLIFOR") + crlf +
                                 QStringLiteral("ORDER BY FK_PRODUTO"),
                             true, qCliFor);
    qFatVendedorPorCliente = query("qFatVendedorPorCliente",
                                   QStringLiteral("SELECT * FROM  FATVENDEDORCLIENTE WHERE FK_CLIFOR = :PK_CLIFOR"), true,
                                   qCliFor);
    QryMsgPadrao = query("QryMsgPadrao", QStringLiteral("SELECT * FROM  MSGPADRAOCLIFOR WHERE FK_CLIFOR = :PK_CLIFOR"),
                         true, qCliFor);
    qFiltroCliFor = query("qFiltroCliFor",
                          QStringLiteral("SELECT * FROM FATFILTROCLIFOR WHERE PK_FILTROCLIFOR =  :PK_FILTROCLIFOR"),
                          false, nullptr);
    qTransportadora = query("qTransportadora", QStringLiteral("SELECT *  FROM ALLCLIFOR WHERE PK_CLIFOR = :PK_CLIFOR"),
                            true, nullptr);
    qEndTransportadora = query("qEndTransportadora",
                               QStringLiteral("SELECT * FROM ALLENDCLIFOR WHERE FK_CLIFOR =  :PK_CLIFOR"), true,
                               qTransportadora);
    qContatoTransportadora = query("qContatoTransportadora",
                                   QStringLiteral("SELECT * FROM  ALLCONTATOCLIFOR WHERE FK_CLIFOR = :PK_CLIFOR"), true,
                                   qTransportadora);
    qVendedor = query("qVendedor", QStringLiteral("SELECT *  FROM ALLCLIFOR WHERE PK_CLIFOR = :PK_CLIFOR"), true,
                      nullptr);
    qEndVendedor = query("qEndVendedor", QStringLiteral("SELECT * FROM ALLENDCLIFOR WHERE FK_CLIFOR =  :PK_CLIFOR"),
                         true, qVendedor);
    qContatoVendedor = query("qContatoVendedor",
                             QStringLiteral("SELECT * FROM  ALLCONTATOCLIFOR WHERE FK_CLIFOR = :PK_CLIFOR"), true,
                             qVendedor);
    qSelCliFor = query("qSelCliFor",
                       QStringLiteral("SELECT PK_CLIFOR, NOME AS NOMERESUMIDO, TIPOPESSOA, PERCENCARGO, FK_TABPRECO, "
                                      "RAZAO FROM VIEWALLCLIFOR WHERE CLIENTE = '1'"),
                       false, nullptr);
    qSelFornecedor = query("qSelFornecedor",
                           QStringLiteral("SELECT PK_CLIFOR, NOME AS NOMERESUMIDO, TIPOPESSOA FROM VIEWALLCLIFOR "
                                          "WHERE FORNECEDOR = '1'"),
                           false, nullptr);
    qSelEndCliFor = query("qSelEndCliFor",
                          QStringLiteral("SELECT PK_ENDCLIFOR, ENDERECO, FK_MUNICIPIO, FK_UF, CNPJ_CPF, IE, CEP "
                                         "FROM ALLENDCLIFOR WHERE FK_CLIFOR = :PK_CLIFOR"),
                          true, nullptr);
    qSelEndCliForCob = query("qSelEndCliForCob",
                             QStringLiteral("SELECT * FROM ALLENDCLIFOR WHERE FK_CLIFOR = :PK_CLIFOR AND COBRANCA = '1'"),
                             false, nullptr);
    qSelContato = query("qSelContato", QStringLiteral("SELECT * FROM ALLCONTATOCLIFOR WHERE FK_CLIFOR = :PK_CLIFOR"),
                        true, nullptr);
    qFatFollowUpFornecedor = query("qFatFollowUpFornecedor",
                                   QStringLiteral("SELECT * FROM FATFOLLOWUP WHERE FK_CLIFOR = :PK_CLIFOR "
                                                  "ORDER BY DATA DESC"),
                                   true, nullptr);
    qSelEmpresas = query("qSelEmpresas", QStringLiteral("SELECT * FROM VIEWALLEMPRESAS"), true, nullptr);

    dsCliFor = source("dsCliFor", qCliFor, false);
    dsEndCliFor = source("dsEndCliFor", qEndCliFor, false);
    dsContatoCliFor = source("dsContatoCliFor", qContatoCliFor, false);
    dsFatPrecoCliente = source("dsFatPrecoCliente", qFatPrecoCliente, false);
    dsFatVendedorPorCliente = source("dsFatVendedorPorCliente", qFatVendedorPorCliente, false);
    DsMsgPadrao = source("DsMsgPadrao", QryMsgPadrao, false);
    dsFiltroCliFor = source("dsFiltroCliFor", qFiltroCliFor, false);
    DsTransportadora = source("DsTransportadora", qTransportadora, false);
    DsEndTransportadora = source("DsEndTransportadora", qEndTransportadora, false);
    DsContatoTransportadora = source("DsContatoTransportadora", qContatoTransportadora, true);
    dsVendedor = source("dsVendedor", qVendedor, false);
    dsEndVendedor = source("dsEndVendedor", qEndVendedor, false);
    dsContatoVendedor = source("dsContatoVendedor", qContatoVendedor, false);
    dsSelCliFor = source("dsSelCliFor", qSelCliFor, false);
    dsSelFornecedor = source("dsSelFornecedor", qSelFornecedor, false);
    dsSelEndCliFor = source("dsSelEndCliFor", qSelEndCliFor, false);
    dsSelEndCliForCob = source("dsSelEndCliForCob", qSelEndCliForCob, true);
    dsSelContato = source("dsSelContato", qSelContato, false);
    dsFatFollowUpFornecedor = source("dsFatFollowUpFornecedor", qFatFollowUpFornecedor, false);
    dsSelEmpresas = source("dsSelEmpresas", qSelEmpresas, true);

    qFatPrecoCliente->FieldsCheck = QStringList{QStringLiteral("fk_produto")};
    qFatPrecoCliente->OnFieldsError = [this](TKxField* field) { qFatPrecoClienteFieldsError(field); };
    static_cast<TDmCliDataSet*>(qFatPrecoCliente)->ChecaAntesDeGravar = [this] { ChecaProdutoRepetido(); };

    // Declared on the sellers' sets only: a seller or a seller's contact
    // without these is refused at post.
    static_cast<TDmCliDataSet*>(qVendedor)->Obrigatorios = {QStringLiteral("PK_CLIFOR"),
                                                             QStringLiteral("NOMERESUMIDO"),
                                                             QStringLiteral("TIPOPESSOA"),
                                                             QStringLiteral("DATACADASTRO")};
    static_cast<TDmCliDataSet*>(qContatoVendedor)->Obrigatorios = {
        QStringLiteral("NOME"), QStringLiteral("PK_CONTATOCLIFOR"), QStringLiteral("FK_CLIFOR")};
}

TDmCli::~TDmCli() = default;

void TDmCli::qFatPrecoClienteFieldsError(TKxField* field)
{
    if (field && field->FieldName().compare(QLatin1String("fk_produto"), Qt::CaseInsensitive) == 0)
        Mensagem(QStringLiteral("Produto já cadastrado."), 0);
}

void TDmCli::ChecaProdutoRepetido()
{
    TKxField* produto = qFatPrecoCliente->FindField(QStringLiteral("FK_PRODUTO"));
    if (!produto || produto->IsNull())
        return;
    const QVariant valor = produto->Value();
    const TKxBookmark atual = qFatPrecoCliente->GetBookmark();
    for (int row = 0; row < qFatPrecoCliente->RecordCount(); ++row) {
        // The row being posted is not another row.
        if (qFatPrecoCliente->BookmarkAt(row) == atual)
            continue;
        const QVariant outro = qFatPrecoCliente->ValueAt(row, produto->Index());
        if (!outro.isNull() && outro.toString() == valor.toString()) {
            if (qFatPrecoCliente->OnFieldsError)
                qFatPrecoCliente->OnFieldsError(produto);
            throw EKxAbort();
        }
    }
}

TDmCli* DmCli()
{
    return CriaDmCli(QCoreApplication::instance());
}

TDmCli* CriaDmCli(QObject* owner)
{
    if (!s_dmCli)
        s_dmCli = new TDmCli(owner);
    return s_dmCli.data();
}
