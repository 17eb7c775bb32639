/*
 * Implements the price data module. It holds query sets for price tables and their prices,
 * promotions, cost prices, the price log and the product's change date, and runs the history,
 * readjust and copy operations on them. The dmprecos helpers read a decimal with a null default,
 * turn a percentage into a multiplier, copy a column by name, and save a set inside the
 * connection's open transaction or a new one. The log is written through GravaHistoricoPreco by
 * the price screens and, once InstalaHistoricoPrecoCliente has run, by the party register.
 */
#include "dmprecos.h"

#include "historicoprecocliente.h"

#include "cooperador.h"
#include "runtimesession.h"
#include "session.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace dmprecos {

TKxDecimal Decimal(const TKxField* field)
{
    // A missing field or a null reads as the same zero that LePercentual returns for unreadable
    // text.
    if (!field || field->IsNull())
        return TKxDecimal(0, 4);
    return field->AsBCD();
}

TKxDecimal Fator(const TKxDecimal& percentual)
{
    // Turns a percentage into a multiplier: 10 gives 1 + 0.1 = 1.1, and -25 gives 0.75.
    return TKxDecimal::FromInt(1) + percentual.Dividido(TKxDecimal::FromInt(100), 10);
}

// Writes the data set's changes inside the open transaction, or in one of its own.
void Grava(TKxDataSet* dataSet)
{
    // The set's own connection is used, else the default one.
    TKxConnection* conexao = dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
    // Inside an open transaction the changes go out uncommitted, so the caller's commit or
    // rollback decides them.
    if (conexao->InTransaction()) {
        dataSet->ApplyChanges();
        return;
    }
    // If ApplyChanges throws, Commit is never reached.
    TKxTransacao tx(conexao);
    dataSet->ApplyChanges();
    tx.Commit();
}

void Copia(TKxDataSet* origem, TKxDataSet* destino, const char* coluna)
{
    TKxField* campo = destino->FindField(QString::fromLatin1(coluna));
    TKxField* valor = origem->FindField(QString::fromLatin1(coluna));
    // A column missing from either set is skipped without notice; the value is copied through
    // Value and SetValue with no conversion.
    if (campo && valor)
        campo->SetValue(valor->Value());
}

}  // namespace dmprecos

// Stays empty until the screens library assigns it; PedeHistoricoPreco checks for that before each
// call.
std::function<bool(const QString&, const QString&, QString&)> TDmPrecos::PedeTexto;

TDmPrecos::TDmPrecos(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DmPrecos"));
    qTabPreco = Cria("qTabPreco", QStringLiteral("SELECT * FROM FATTABPRECO WHERE PK_TABPRECO = :PK_TABPRECO"));
    qFatPrecoVenda = Cria("qFatPrecoVenda",
                          QStringLiteral("SELECT * FROM FATPRECOVENDA WHERE FK_TABPRECO = :PK_TABPRECO ORDER BY FK_PRODUTO"),
                          qTabPreco);
    qFatTabPromocao = Cria("qFatTabPromocao",
                           QStringLiteral("SELECT * FROM FATTABPROMOCAO WHERE PK_TABPROMOCAO = :PK_TABPROMOCAO"));
    qFatPrecoPromProd = Cria("qFatPrecoPromProd",
                             QStringLiteral("SELECT * FROM FATPRECOPROMPROD WHERE FK_TABPROMOCAO = :FK_TABPROMOCAO"));
    qFatTabPromAdj = Cria("qFatTabPromAdj",
                          QStringLiteral("SELECT * FROM FATTABPROMADJ WHERE FK_TABPROMOCAO = :FK_TABPROMOCAO"));
    qFatPrecoCusto = Cria("qFatPrecoCusto", QStringLiteral("SELECT * FROM  FATPRECOCUSTO WHERE FK_EMPRESAS = "
                                                           ":FK_EMPRESAS AND FK_PRODUTO = :FK_PRODUTO"));
    // The IS NULL key matches no row, so the log opens empty and holds only the rows appended to
    // it.
    qTabPrecoLog = Cria("qTabPrecoLog", QStringLiteral("SELECT * FROM FATTABPRECOLOG WHERE PK_TABPRECOLOG IS NULL"));
    qFatProduto = Cria("qFatProduto",
                       QStringLiteral("SELECT PK_PRODUTO, DATAALTERACAO FROM FATPRODUTO WHERE PK_PRODUTO = :PK_PRODUTO"));
    // Products are keyed by their typed code, never by a generator.
    qFatProduto->SetRefreshCache(false);

    dsTabPreco = Fonte("dsTabPreco", qTabPreco);
    dsFatPrecoVenda = Fonte("dsFatPrecoVenda", qFatPrecoVenda);
    dsFatTabPromocao = Fonte("dsFatTabPromocao", qFatTabPromocao);
    dsFatPrecoPromProd = Fonte("dsFatPrecoPromProd", qFatPrecoPromProd);
    dsFatTabPromAdj = Fonte("dsFatTabPromAdj", qFatTabPromAdj);
    dsFatPrecoCusto = Fonte("dsFatPrecoCusto", qFatPrecoCusto);
}

TDmPrecos::~TDmPrecos() = default;

TKxDataSet* TDmPrecos::Cria(const char* nome, const QString& sql, TKxDataSet* master)
{
    auto* dataSet = TKxDataSet::CreateQuery(sql, this);
    dataSet->Name = QString::fromLatin1(nome);
    dataSet->setObjectName(dataSet->Name);
    if (master)
        dataSet->SetMasterTable(master);
    return dataSet;
}

TKxDataSource* TDmPrecos::Fonte(const char* nome, TKxDataSet* dataSet)
{
    auto* source = new TKxDataSource(this);
    source->setObjectName(QString::fromLatin1(nome));
    source->SetDataSet(dataSet);
    source->AutoEdit = false;
    return source;
}

bool TDmPrecos::RegistraHistoricoPreco(bool PorTabela, const QString& Produto, const TKxDecimal& ValorAnterior,
                                       int Chave)
{
    QString descricao;
    // Asks first, and nothing is written when the user gives up.
    if (!PedeHistoricoPreco(descricao))
        return false;
    GravaHistoricoPreco(PorTabela, Produto, ValorAnterior, Chave, descricao);
    return true;
}

bool TDmPrecos::PedeHistoricoPreco(QString& historico)
{
    for (;;) {
        QString texto;
        // A dialog closed without confirming counts as an empty reason, the same as having no
        // dialog installed.
        if (PedeTexto && !PedeTexto(QStringLiteral("Alteração de preços"),
                                    QStringLiteral("Histórico de alteração de preços"), texto))
            texto.clear();
        // Input made only of blanks is empty after trimming.
        historico = texto.trimmed();
        if (!historico.isEmpty())
            return true;
        // Yes gives up. Any other answer asks again, but only when a dialog is installed.
        if (Pergunta(QStringLiteral("Se o histórico não for informado esta Alteração não será registrada. "
                                    "Deseja Cancelar?")) == IDYES)
            return false;
        // Without anyone to type the reason there is nothing to ask again.
        if (!PedeTexto)
            return false;
    }
}

void TDmPrecos::GravaHistoricoPreco(bool PorTabela, const QString& Produto, const TKxDecimal& ValorAnterior, int Chave,
                                    const QString& historico)
{
    TKxConnection* conexao = qTabPrecoLog->Connection() ? qTabPrecoLog->Connection() : TKxConnection::GetDefault();
    // The log is opened on first use; each call appends one row and saves it through Grava.
    if (!qTabPrecoLog->Active())
        qTabPrecoLog->Open();
    qTabPrecoLog->Append();
    // PorTabela decides which one of FK_TABPRECO and FK_CLIFOR receives Chave, and the other is
    // left unset.
    qTabPrecoLog->FieldByName(PorTabela ? QStringLiteral("FK_TABPRECO") : QStringLiteral("FK_CLIFOR"))
        ->SetAsInteger(Chave);
    qTabPrecoLog->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(Produto);
    const int usuario = RunTimeSession()->GetSession()->GetCooperador()->Id();
    // A user id of 0 or below leaves FK_COOPERADOR unset.
    if (usuario > 0)
        qTabPrecoLog->FieldByName(QStringLiteral("FK_COOPERADOR"))->SetAsInteger(usuario);
    // The date comes from the connection's DATE(), the same source as the product's change date.
    qTabPrecoLog->FieldByName(QStringLiteral("DATA"))->SetValue(conexao->DATE());
    qTabPrecoLog->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(historico);
    qTabPrecoLog->FieldByName(QStringLiteral("VALORANTERIOR"))->SetAsBCD(ValorAnterior);
    qTabPrecoLog->Post();
    dmprecos::Grava(qTabPrecoLog);
}

bool TDmPrecos::AtualizaDataAlteracaoProduto(const QString& Produto)
{
    // Codes are looked up in upper case, and the message shows the code in that form.
    const QString codigo = Produto.toUpper();
    qFatProduto->Close();
    qFatProduto->SetParamByName(QStringLiteral("PK_PRODUTO"), codigo);
    qFatProduto->Open();
    if (qFatProduto->IsEmpty()) {
        Mensagem(QStringLiteral("Erro! Produto: [") + codigo + QStringLiteral("] não localizado!"), 0);
        return false;
    }
    TKxConnection* conexao = qFatProduto->Connection() ? qFatProduto->Connection() : TKxConnection::GetDefault();
    qFatProduto->Edit();
    // The time is set to midnight, so only the date carries information.
    qFatProduto->FieldByName(QStringLiteral("DATAALTERACAO"))->SetValue(QDateTime(conexao->DATE(), QTime(0, 0)));
    qFatProduto->Post();
    dmprecos::Grava(qFatProduto);
    return true;
}

void TDmPrecos::ReajustaPrecos(const TKxDecimal& percentual)
{
    using namespace dmprecos;
    // With no open table or no prices, nothing changes.
    if (!qFatPrecoVenda->Active() || qFatPrecoVenda->IsEmpty())
        return;
    const TKxDecimal fator = Fator(percentual);
    // Controls are re-enabled on every exit from the loop, including the rethrow.
    qFatPrecoVenda->DisableControls();
    try {
        for (qFatPrecoVenda->First(); !qFatPrecoVenda->Eof(); qFatPrecoVenda->Next()) {
            TKxField* preco = qFatPrecoVenda->FieldByName(QStringLiteral("PRECO"));
            // A null price stays null instead of becoming zero.
            if (preco->IsNull())
                continue;
            qFatPrecoVenda->Edit();
            // For example, 12.50 at 10 percent becomes 12.50 * 1.1 = 13.75.
            preco->SetAsBCD(preco->AsBCD() * fator);
            qFatPrecoVenda->Post();
        }
    } catch (...) {
        qFatPrecoVenda->EnableControls();
        throw;
    }
    qFatPrecoVenda->EnableControls();
    qFatPrecoVenda->First();
}

bool TDmPrecos::CopiaTabela(int origem, const TKxDecimal& percentual)
{
    using namespace dmprecos;
    // The source table and its prices come from one inner join, so a table without prices yields
    // no rows and is not copied.
    std::unique_ptr<TKxDataSet> fonte(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT T.DESCRICAO, T.FK_ALLINDICE, T.VLRFIXOMOEDA, T.ICMSINCLUSO, T.CALCULADO, "
        "P.FK_PRODUTO, P.PRECO, P.TOLERANCIAMAX, P.TOLERANCIAMIN "
        "FROM FATTABPRECO T INNER JOIN FATPRECOVENDA P ON P.FK_TABPRECO = T.PK_TABPRECO "
        "WHERE T.PK_TABPRECO = :PK_TABPRECO ORDER BY P.FK_PRODUTO")));
    // The source is read on the same connection as the edited table.
    fonte->SetConnection(qTabPreco->Connection());
    fonte->SetParamByName(QStringLiteral("PK_TABPRECO"), origem);
    fonte->Open();
    if (fonte->IsEmpty())
        return false;
    const TKxDecimal fator = Fator(percentual);
    // The wait indicator is sized to the number of prices and advanced once for each copied row.
    TKxWaitGuard espera(QStringLiteral("Criando Nova lista de preço..."), fonte->RecordCount());

    // A closed qTabPreco is opened with key -1 first, so Append has an active set to work on.
    if (!qTabPreco->Active()) {
        qTabPreco->SetParamByName(QStringLiteral("PK_TABPRECO"), -1);
        qTabPreco->Open();
    }
    if (qTabPreco->State() != dsInsert) {
        // A row in edit is cancelled, not saved, before the new row is appended.
        qTabPreco->Cancel();
        qTabPreco->Append();
        // The prices on show are the source's: the new table starts with none.
        qTabPreco->ReopenDetails();
    }
    qTabPreco->FieldByName(QStringLiteral("DESCRICAO"))
        ->SetAsString(fonte->FieldByName(QStringLiteral("DESCRICAO"))->AsString() + QStringLiteral("(Copia)"));
    // Each column is copied only when both sets have it.
    for (const char* coluna : {"FK_ALLINDICE", "VLRFIXOMOEDA", "ICMSINCLUSO", "CALCULADO"})
        Copia(fonte.get(), qTabPreco, coluna);
    // The table row is posted before the price loop, and everything is saved only at the end, by
    // Grava(qTabPreco).
    qTabPreco->Post();
    if (!qFatPrecoVenda->Active())
        qFatPrecoVenda->Open();

    for (fonte->First(); !fonte->Eof(); fonte->Next()) {
        qFatPrecoVenda->Append();
        // FK_PRODUTO is copied unchanged, while the three values below are scaled by the same
        // factor and nulls are left empty.
        Copia(fonte.get(), qFatPrecoVenda, "FK_PRODUTO");
        for (const char* coluna : {"PRECO", "TOLERANCIAMAX", "TOLERANCIAMIN"}) {
            TKxField* valor = fonte->FieldByName(QString::fromLatin1(coluna));
            if (!valor->IsNull())
                qFatPrecoVenda->FieldByName(QString::fromLatin1(coluna))->SetAsBCD(valor->AsBCD() * fator);
        }
        qFatPrecoVenda->Post();
        KxWaitStep();
    }
    // The appended prices are detail rows of qTabPreco and go out with its save.
    Grava(qTabPreco);
    return true;
}

TKxDecimal TDmPrecos::LePercentual(const QString& texto)
{
    QString limpo = texto.trimmed();
    // Dots become commas before TryParse, so "2.5" reads as 2,5.
    limpo.replace(QLatin1Char('.'), QLatin1Char(','));
    TKxDecimal valor;
    // Empty or unparsable text gives the same zero as dmprecos::Decimal.
    if (limpo.isEmpty() || !TKxDecimal::TryParse(limpo, &valor))
        return TKxDecimal(0, 4);
    return valor;
}

TDmPrecos* DmPrecos()
{
    static QPointer<TDmPrecos> instance;
    // Made again if the earlier instance was destroyed, because QPointer goes null when its object
    // is deleted.
    if (!instance)
        instance = new TDmPrecos(QCoreApplication::instance());
    return instance;
}

void InstalaHistoricoPrecoCliente()
{
    // Both hooks look up DmPrecos() at call time, so a remade instance is picked up.
    THistoricoPrecoCliente::Pede = [](QString& historico) { return DmPrecos()->PedeHistoricoPreco(historico); };
    THistoricoPrecoCliente::Grava = [](const QString& produto, const TKxDecimal& valorAnterior, qint64 cliFor,
                                       const QString& historico) {
        TDmPrecos* precos = DmPrecos();
        TKxConnection* conexao =
            precos->qTabPrecoLog->Connection() ? precos->qTabPrecoLog->Connection() : TKxConnection::GetDefault();
        // Rolled back with the party: the row is dropped from the log's cache
        // too, so that the next save writes each change once.
        conexao->OnRollback(precos, [precos] { precos->qTabPrecoLog->Close(); });
        // The client key goes in as the int Chave with PorTabela false, so the log row carries
        // FK_CLIFOR.
        precos->GravaHistoricoPreco(false, produto, valorAnterior, int(cliFor), historico);
    };
}
