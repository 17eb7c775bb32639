/*
 * Runs the simple single-round inventories: importing a spreadsheet, showing current balances,
 * releasing or reversing a release, and processing an inventory into stock movements. An import
 * makes one inventory per run of consecutive rows that share a place. An inventory goes from
 * status 1 to 2 through Liberar, back to 1 on reversal, and to 3 when ProcessarInventario closes
 * it. Processing compares each first count with today's balance and posts one movement per
 * differing product at the average cost, in the same transaction as the closing. Rights follow the
 * cooperator hierarchy: only the launcher releases, and only a superior of the launcher processes.
 */
#include "contagemestoquesimpleshandle.h"

#include "contagemestoque.h"
#include "contagemestoquehandle.h"
#include "contagemestoqueitem.h"
#include "estoque.h"
#include "movestoque.h"
#include "movestoquehandle.h"

#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "leitorplanilha.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateTime>
#include <QFileInfo>
#include <QVector>

namespace contagemestoquesimples {

int EmpresaSessao()
{
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

int UsuarioLogado()
{
    // Cooperator key of the logged-in user, compared with the inventory's launcher.
    return RunTimeSession()->GetERPInfo()->IdCooperador;
}

QString UnidadeEstoque(const QString& produto)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT FK_UNIDADEESTOQUE FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
        {{QStringLiteral("P"), produto}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first()[0]).trimmed();
}

// One row of the sheet, read whole before anything is written.
struct TLinha {
    // Place key; once a row is accepted it is always positive.
    int Local = 0;
    QString Produto;
    QDate Data;
    TKxDecimal Quantidade;
    QString Responsavel;
};

}  // namespace contagemestoquesimples

bool TContagemEstoqueSimplesHandle::UsuarioPodeProcessar(int lancador)
{
    using namespace contagemestoquesimples;
    // Finds the launcher's superiors, meaning the cooperators who have the launcher as a
    // subordinate. Each must have a status other than '1' and a positive key different from the
    // launcher's. The launcher alone can therefore never process their own inventory.
    const QVector<kxsql::TRow> superiores = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT DISTINCT C.PK_COOPERADOR FROM WFCOOPERADOR C JOIN WFCOOPERADORSUB S "
                       "ON S.FK_COOPERADOR = C.PK_COOPERADOR WHERE S.FK_COOPERADORSUB = :L "
                       "AND COALESCE(C.STATUS, '') <> '1' AND C.PK_COOPERADOR > 0 AND C.PK_COOPERADOR <> :L"),
        {{QStringLiteral("L"), lancador}});
    const int usuario = UsuarioLogado();
    for (const kxsql::TRow& r : superiores)
        if (kxsql::Key(r[0]) == usuario)
            return true;
    return false;
}

// Fills the place's type and company and answers true; an unknown place clears both outputs and
// answers false.
bool TContagemEstoqueSimplesHandle::DadosLocal(int local, QString& tipo, int& empresa)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT TIPOLOCAL, FK_EMPRESAS FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = :L"),
                      {{QStringLiteral("L"), local}});
    if (linhas.isEmpty()) {
        tipo.clear();
        empresa = 0;
        return false;
    }
    tipo = kxsql::Text(linhas.first()[0]).trimmed();
    empresa = int(kxsql::Key(linhas.first()[1]));
    return true;
}

// Writes each item's current balance into Contagem3 and leaves the cursor on the first item; the
// changes are only posted, not applied.
void TContagemEstoqueSimplesHandle::MostraSaldos(TContagemEstoque* inventario)
{
    TContagemEstoqueItem* itens = inventario->GetItens();
    const int local = inventario->GetFieldAsInteger(TContagemEstoque::Fk_LocalEstq);
    TKxWaitGuard espera(QStringLiteral("Mostrando Saldo..."), itens->RecordCount());
    const QDate hoje = QDate::currentDate();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        itens->Edit();
        itens->SetFieldDecimal(TContagemEstoqueItem::Contagem3,
                               TEstoque::SaldoProduto(itens->GetFieldAsString(TContagemEstoqueItem::Fk_Produto), local,
                                                      hoje));
        itens->Post();
        KxWaitStep();
    }
    itens->First();
}

// Joins the texts into one comma-separated line. A text that is empty, or contains a control
// character, space, quote or comma, is quoted, with inner quotes doubled. Example: a, b c and x"y
// give a,"b c","x""y".
QString TContagemEstoqueSimplesHandle::TextoDelimitado(const QStringList& itens)
{
    QStringList partes;
    for (const QString& item : itens) {
        bool aspas = item.isEmpty();
        for (const QChar c : item)
            if (c.unicode() <= ' ' || c == QLatin1Char('"') || c == QLatin1Char(','))
                aspas = true;
        partes << (aspas ? QLatin1Char('"') + QString(item).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                               + QLatin1Char('"')
                         : item);
    }
    return partes.join(QLatin1Char(','));
}

int TContagemEstoqueSimplesHandle::ImportarPlanilha(const QString& arquivo)
{
    using namespace contagemestoquesimples;
    if (arquivo.trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Informe um arquivo."));
    const TLeitorPlanilha planilha(arquivo);
    const int total = planilha.QuantidadeLinhas();
    // Every cell first: a bad one stops the import before anything is made.
    QVector<TLinha> linhas;
    // Row 1 is a header. Every data row is read and checked before any inventory is built.
    for (int i = 2; i <= total; ++i) {
        TLinha linha;
        // The place is read as text first; when that is not a positive integer, the cell is read
        // as a number and kept only if it is a positive whole number. Example: text "12" gives 12
        // and a numeric 12.0 passes the second read. 12.5 rescales to a different value and
        // throws, naming the row.
        const QString local = planilha.Texto(i, 2);
        bool ok = false;
        linha.Local = local.toInt(&ok);
        if (!ok || linha.Local <= 0) {
            const TKxDecimal numero = planilha.Numero(i, 2);
            linha.Local = int(numero.Rescaled(0).Units());
            if (numero != TKxDecimal::FromInt(linha.Local) || linha.Local <= 0)
                throw EKxError(QStringLiteral("-Linha %1, coluna 2 da planilha: \"%2\" não é um local de estoque.")
                                   .arg(i)
                                   .arg(local));
        }
        linha.Produto = planilha.Texto(i, 3);
        linha.Data = planilha.Data(i, 4);
        linha.Quantidade = planilha.Numero(i, 5);
        linha.Responsavel = planilha.Texto(i, 6);
        linhas << linha;
    }
    // The first entry is the heading, so more than one entry means some place belongs to another
    // company.
    QStringList erros{QStringLiteral("Um ou mais Locais de Estoque informados na planilha não pertence a Empresa em uso "
                                     "no sistema.\n\rNenhum inventário foi importado\n\rImporte a planilha na "
                                     "empresa: ")};
    const int empresa = EmpresaSessao();
    // The places of the runs of rows, each checked once per run.
    for (int i = 0; i < linhas.size(); ++i) {
        // Only the first row of each run of equal places is checked, so a place recurring in a
        // later, separate run is checked again. An unknown place throws, naming its sheet row
        // (index + 2).
        if (i > 0 && linhas[i].Local == linhas[i - 1].Local)
            continue;
        QString tipo;
        int empresaLocal = 0;
        if (!DadosLocal(linhas[i].Local, tipo, empresaLocal))
            throw EKxError(QStringLiteral("-Linha %1 da planilha: local de estoque %2 não cadastrado.")
                               .arg(i + 2)
                               .arg(linhas[i].Local));
        // Each run whose place belongs to another company adds that company, so the same company
        // can be listed more than once.
        if (empresaLocal != empresa)
            erros << QString::number(empresaLocal) + QStringLiteral("\n\r");
    }
    // Any foreign place stops the import before anything is written; 0 tells the caller no
    // inventory was made.
    if (erros.size() > 1) {
        Mensagem(TextoDelimitado(erros));
        return 0;
    }
    const QString descricao =
        QStringLiteral("Contagem de Estoque Importada do Excel: ") + QFileInfo(arquivo).fileName();
    const QDate hoje = QDate::currentDate();
    int feitos = 0;
    // Progress is sized by the sheet's row count, header included, while only data rows step it.
    TKxWaitGuard espera(QStringLiteral("Importando itens..."), total);
    // Every inventory is applied under this one transaction, committed after the last.
    TKxTransacao transacao;
    // The outer loop does not advance i itself. The inner loop consumes the run of rows sharing
    // the first row's place, and the next pass starts a new inventory. Example: places 5, 5, 7, 5
    // give three inventories: place 5 with two items, then 7, then 5 again.
    for (int i = 0; i < linhas.size();) {
        TContagemEstoque inventario;
        inventario.SetModo(TContagemEstoque::ModoInventario);
        inventario.LoadNew();
        inventario.Append();
        inventario.SetFieldAsDateTime(TContagemEstoque::DataGeracao, QDateTime(hoje, QTime(0, 0)));
        inventario.SetFieldAsInteger(TContagemEstoque::Fk_Cooperador, UsuarioLogado());
        inventario.SetFieldAsInteger(TContagemEstoque::Status, 1);
        inventario.SetFieldAsString(TContagemEstoque::DESCRICAO, descricao);
        inventario.SetFieldAsInteger(TContagemEstoque::Fk_LocalEstq, linhas[i].Local);
        TContagemEstoqueItem* itens = inventario.GetItens();
        const int local = linhas[i].Local;
        for (; i < linhas.size() && linhas[i].Local == local; ++i) {
            const TLinha& linha = linhas[i];
            itens->Append();
            itens->SetFieldAsString(TContagemEstoqueItem::Fk_Produto, linha.Produto);
            itens->SetFieldDecimal(TContagemEstoqueItem::Contagem1, linha.Quantidade);
            itens->SetFieldAsString(TContagemEstoqueItem::Responsavel1, linha.Responsavel);
            if (linha.Data.isValid())
                itens->SetFieldAsDateTime(TContagemEstoqueItem::DataContagem1, QDateTime(linha.Data, QTime(0, 0)));
            // Contagem2 keeps the balance at import time next to the counted quantity.
            itens->SetFieldDecimal(TContagemEstoqueItem::Contagem2, TEstoque::SaldoProduto(linha.Produto, local, hoje));
            itens->Post();
            KxWaitStep();
        }
        inventario.Post();
        inventario.ApplyUpdates();
        // The count of inventories created is the answer.
        ++feitos;
    }
    transacao.Commit();
    return feitos;
}

void TContagemEstoqueSimplesHandle::ProcessarInventario(TContagemEstoque* inventario, QStringList* linhas)
{
    using namespace contagemestoquesimples;
    // With a list, every message goes into it and no question is asked, so a batch run adjusts
    // without confirmation. Without a list, messages are shown and the user must confirm.
    const auto avisa = [linhas](const QString& texto) {
        if (linhas)
            linhas->append(texto);
        else
            Mensagem(texto, 0);
    };
    if (!UsuarioPodeProcessar(inventario->GetFieldAsInteger(TContagemEstoque::Fk_Cooperador))) {
        avisa(QStringLiteral("Usuario não tem direito de processsar o inventário."));
        return;
    }
    const int local = inventario->GetFieldAsInteger(TContagemEstoque::Fk_LocalEstq);
    QString tipoLocal;
    int empresaLocal = 0;
    // The result is not checked; an unknown place leaves company 0 and an empty type, and the
    // company comparison below decides.
    DadosLocal(local, tipoLocal, empresaLocal);
    const int empresa = EmpresaSessao();
    if (empresaLocal != empresa) {
        avisa(QStringLiteral("Esse inventário não pertence a essa empresa.\r\nTente processa-lo na empresa: ")
              + QString::number(empresaLocal));
        return;
    }
    if (!linhas
        && Pergunta(QStringLiteral("Deseja acertar o estoque dos itens com divergências?\rAtenção, esse procedimento "
                                   "é irreverssível!!!"))
               != IDYES)
        return;
    const QString chave = inventario->GetFieldAsString(TContagemEstoque::PK_ContagemEstoque);
    TContagemEstoqueItem* itens = inventario->GetItens();
    const QDate hoje = QDate::currentDate();
    QStringList avisos;
    {
        TKxWaitGuard espera(TContagemEstoqueHandle::TextoEspera(), itens->RecordCount());
        TKxTransacao transacao;
        // Edits only when not already editing, since the caller may pass an inventory that is
        // already in edit.
        if (!inventario->IsEditing())
            inventario->Edit();
        TMovEstoque movimentos;
        movimentos.LoadNew();
        QVector<TKxBookmark> ajustados;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            KxWaitStep();
            const QString produto = itens->GetFieldAsString(TContagemEstoqueItem::Fk_Produto).trimmed();
            const TKxDecimal saldo = TEstoque::SaldoProduto(produto, local, hoje);
            // First count minus today's balance: a positive result enters stock, a negative one
            // leaves it.
            const TKxDecimal diferenca = itens->GetFieldAsDecimal(TContagemEstoqueItem::Contagem1) - saldo;
            const TKxDecimal custo = TEstoque::CustoMedio(empresa, produto, hoje);
            // Zero cost is checked before a zero difference, so Obs is written even for an item
            // that matches its balance. The warning is shown only after the commit.
            if (custo.IsZero()) {
                avisos << QStringLiteral("Item \"") + produto
                              + QStringLiteral("\" com Custo Médio zerado no sistema.\rEsse ajuste deve ser feito "
                                               "pela tela de Implantação de saldo");
                itens->Edit();
                itens->SetFieldAsString(TContagemEstoqueItem::Obs,
                                        QStringLiteral("Não mov. estoque: Custo Médio zerado no sistema"));
                itens->Post();
                continue;
            }
            if (diferenca.IsZero())
                continue;
            const bool entra = diferenca.Sign() > 0;
            QString descricao = QStringLiteral("Inventário Rotativo ") + chave;
            // Exits use a fixed description without the key: the "Perda" text for a place of type
            // "3", and the "Débito" text otherwise. Entries carry the inventory key.
            if (!entra)
                descricao = tipoLocal == QLatin1String("3") ? QStringLiteral("Inventário Rotativo - Perda.")
                                                            : QStringLiteral("Inventário Rotativo - Débito");
            movimentos.Append();
            movimentos.SetFieldAsInteger(TMovEstoque::fk_localEstoque, local);
            movimentos.SetFieldAsString(TMovEstoque::fk_produto, produto);
            movimentos.SetFieldAsString(TMovEstoque::fk_unidadeFisica, UnidadeEstoque(produto));
            movimentos.SetFieldAsDateTime(TMovEstoque::data, QDateTime(hoje, QTime(0, 0)));
            movimentos.SetFieldDecimal(TMovEstoque::quantEntrada, entra ? diferenca : TKxDecimal());
            movimentos.SetFieldDecimal(TMovEstoque::quantSaida, entra ? TKxDecimal() : diferenca.Abs());
            movimentos.SetFieldAsString(TMovEstoque::tipoLancamento, entra ? QStringLiteral("E") : QStringLiteral("S"));
            movimentos.SetFieldDecimal(TMovEstoque::vlrUnitProduto, custo.Rescaled(4));
            movimentos.SetFieldAsString(TMovEstoque::documento, chave);
            movimentos.SetFieldAsString(TMovEstoque::descricao, descricao);
            movimentos.Post();
            // Bookmarks follow the movements' order, so the loop below can pair them by position.
            ajustados << itens->GetInternalDataSet()->GetBookmark();
        }
        if (!ajustados.isEmpty()) {
            movimentos.ApplyUpdates();
            TMovEstoqueHandle::GravaPrecoMedio(&movimentos, empresa, 0, 0, 0, QStringLiteral("CO"));
            int i = 0;
            for (movimentos.First(); !movimentos.Eof(); movimentos.Next(), ++i) {
                itens->GetInternalDataSet()->GotoBookmark(ajustados.at(i));
                const QString movimento = movimentos.GetFieldAsString(TMovEstoque::pk_movEstoque);
                itens->Edit();
                itens->SetFieldAsString(TContagemEstoqueItem::Fk_MovEstq, movimento);
                itens->SetFieldAsString(TContagemEstoqueItem::Obs,
                                        QStringLiteral("Item Processado Mov. Estq: ") + movimento);
                itens->Post();
            }
        }
        // Status 3 and today's closing date are set whether or not any movement was made.
        inventario->SetFieldAsInteger(TContagemEstoque::Status, 3);
        inventario->SetFieldAsDateTime(TContagemEstoque::DataFechamento, QDateTime(hoje, QTime(0, 0)));
        inventario->Post();
        inventario->ApplyUpdates();
        transacao.Commit();
    }
    // Collected warnings are reported only after the commit, followed by the success line.
    for (const QString& aviso : avisos)
        avisa(aviso);
    avisa(QStringLiteral("Invetário: ") + chave + QStringLiteral(", Procedimento concluído com sucesso!"));
}

QString TContagemEstoqueSimplesHandle::SqlPesquisa()
{
    using namespace contagemestoquesimples;
    // Lists only inventories whose place belongs to the session's company; the company key is
    // placed into the statement text as a number.
    return QStringLiteral("SELECT C.PK_CONTAGEMESTOQUE AS \"ID\", C.DESCRICAO, C.DATAGERACAO AS \"Data Geração\", "
                          "C.DATAFECHAMENTO AS \"Data Fechamento\", L.PK_LOCALESTOQUE || ' - ' || L.DESCRICAO "
                          "AS \"Local\" FROM CONTAGEMESTOQUE C JOIN FATLOCALESTOQUE L ON L.PK_LOCALESTOQUE = "
                          "C.FK_LOCALESTQ WHERE L.FK_EMPRESAS = %1")
        .arg(EmpresaSessao());
}

QString TContagemEstoqueSimplesHandle::Liberar(int chave, bool estorno)
{
    using namespace contagemestoquesimples;
    TContagemEstoque inventario;
    inventario.SetModo(TContagemEstoque::ModoInventario);
    // The load uses inventory mode, and a key of zero or below throws without attempting it.
    if (chave <= 0 || !inventario.LoadByPk(chave))
        throw EKxError(QStringLiteral("-Inventário %1 não localizado.").arg(chave));
    const int lancador = inventario.GetFieldAsInteger(TContagemEstoque::Fk_Cooperador);
    const int esperado = estorno ? 2 : 1;
    const QString texto = QStringLiteral("Contagem: ") + QString::number(chave);
    // Only the launcher may release or reverse; anyone else receives a text naming the launcher,
    // which is empty when that cooperator is not found.
    if (lancador != UsuarioLogado()) {
        const QVector<kxsql::TRow> nome = kxsql::Select(
            GetDefaultConnection(), QStringLiteral("SELECT NOME FROM WFCOOPERADOR WHERE PK_COOPERADOR = :C"),
            {{QStringLiteral("C"), lancador}});
        return texto
            + (estorno ? QStringLiteral(". O Estorno da Liberação só pode ser feita pelo Usuario: ")
                       : QStringLiteral(". A Liberação só pode ser feita pelo Usuario: "))
            + (nome.isEmpty() ? QString() : kxsql::Text(nome.first()[0]).trimmed());
    }
    // A release needs status 1 and sets 2, and a reversal needs 2 and sets 1. Any other status
    // returns an empty text and changes nothing, which callers can tell apart from both messages.
    if (inventario.GetFieldAsInteger(TContagemEstoque::Status) != esperado)
        return QString();
    inventario.Edit();
    inventario.SetFieldAsInteger(TContagemEstoque::Status, estorno ? 1 : 2);
    inventario.Post();
    TKxTransacao transacao;
    inventario.ApplyUpdates();
    transacao.Commit();
    return texto + (estorno ? QStringLiteral(", Liberadação Estornada") : QStringLiteral(", Liberada."));
}

// Default description of a new inventory, ending with the current user's login, or with nothing
// when the user is not found.
QString TContagemEstoqueSimplesHandle::DescricaoNovo()
{
    using namespace contagemestoquesimples;
    const QVector<kxsql::TRow> login = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT LOGIN FROM WFCOOPERADOR WHERE PK_COOPERADOR = :C"),
        {{QStringLiteral("C"), UsuarioLogado()}});
    return QStringLiteral("Inventario Simples Lançado por ")
        + (login.isEmpty() ? QString() : kxsql::Text(login.first()[0]).trimmed());
}
