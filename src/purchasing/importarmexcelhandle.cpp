/*
 * Imports material requisitions from a spreadsheet in two stages. CarregaPlanilha copies each
 * sheet row from 2 into an in-memory dataset indexed by line. Columns are picked by the company's
 * automatic-transfer preference, and place keys are resolved to names. GeraRMs walks the rows in
 * line order and starts a requisition whenever the grouping key changes. IncluiItem adds one item
 * per row, and Finaliza checks stock and saves each requisition in its own transaction. LiberaRMs
 * then processes the saved keys. m_arquivo and m_gerado stop a file from being read or generated
 * twice.
 */
#include "importarmexcelhandle.h"

#include "rm.h"
#include "rmitem.h"
#include "rmitemcusto.h"
#include "rmitemprogentrega.h"

#include "empresa.h"
#include "erpinfo.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "leitorplanilha.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

namespace importarmexcel {

// Decimal fields always get precision 18; tamanho is passed as the definition's size.
void Campo(TKxDataSet& dados, const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    if (tipo == ftBCD)
        def.Precision = 18;
    dados.FieldDefs().append(def);
}

TKxField* F(TKxDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo));
}

// The carrier when the cell holds no number.
constexpr int kTransportadoraPadrao = 344;

// Purposes 4 and 7 group lines by observation instead of by destination place.
bool AgrupaPorObservacao(int finalidade)
{
    return finalidade == 4 || finalidade == 7;
}

// True only when the session has a company whose commercial preference row is active, non-empty
// and has a positive automatic-transfer physical operation; any missing link gives false.
bool TransferenciaAutomatica()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    TPrefComercial* pref = empresa ? empresa->GetPrefComercial() : nullptr;
    return pref && pref->Active() && !pref->IsEmpty() &&
           pref->GetFieldAsInteger(TPrefComercial::Fk_OpFisicaTransfAuto) > 0;
}

// Tries a whole number first, then a decimal rescaled to 0 places, then falls back. For example,
// "12" gives 12, "12.0" fails toInt but parses as 12, and "abc" gives padrao.
int Inteiro(const QString& texto, int padrao = 0)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    if (ok)
        return valor;
    TKxDecimal decimal;
    if (TKxDecimal::TryParse(texto.trimmed(), &decimal))
        return int(decimal.Rescaled(0).Units());
    return padrao;
}

struct TProdutoInfo {
    bool Existe = false;
    QString DescricaoRed;
    QString Unidade;
    bool Negativo = false;
    int CentroCusto = 0;
};

// Existe stays false when the product is not found. The group is a left join, so a product without
// a group gets CentroCusto 0. Negativo is true only when the column's text is exactly "1".
TProdutoInfo Produto(const QString& codigo)
{
    TProdutoInfo info;
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT P.DESCRICAORED, P.FK_UNIDADEESTOQUE, P.QUANTIDADENEGAT, G.FK_CENTROCUSTO "
                       "FROM FATPRODUTO P LEFT JOIN FATGRUPOPROD G ON (G.PK_GRUPOPROD = P.FK_GRUPOPROD) "
                       "WHERE P.PK_PRODUTO = :P"),
        {{QStringLiteral("P"), codigo}});
    if (linhas.isEmpty())
        return info;
    info.Existe = true;
    info.DescricaoRed = kxsql::Text(linhas[0][0]).trimmed();
    info.Unidade = kxsql::Text(linhas[0][1]).trimmed();
    info.Negativo = kxsql::Text(linhas[0][2]).trimmed() == QLatin1String("1");
    info.CentroCusto = linhas[0][3].isNull() ? 0 : int(kxsql::Key(linhas[0][3]));
    return info;
}

} // namespace importarmexcel

namespace ire = importarmexcel;

// Indexing by Linha keeps rows in sheet order. Two things depend on that order: the upward
// observation fill in CarregaPlanilha and the run grouping in GeraRMs.
TImportaRmExcelHandle::TImportaRmExcelHandle()
    : m_dados(std::make_unique<TKxDataSet>())
{
    TKxDataSet& d = *m_dados;
    ire::Campo(d, "Linha", ftInteger);
    ire::Campo(d, "FK_LOCALESTOQUEORIGEM", ftInteger);
    ire::Campo(d, "LocalOrigem", ftString, 50);
    ire::Campo(d, "FK_LOCALESTOQUEDESTINO", ftInteger);
    ire::Campo(d, "LocalDestino", ftString, 50);
    ire::Campo(d, "FK_TIPOVEICULO", ftInteger);
    ire::Campo(d, "FK_TRANSP", ftInteger);
    ire::Campo(d, "Fk_Produto", ftString, 30);
    ire::Campo(d, "Qtde", ftBCD, 6);
    ire::Campo(d, "Data", ftDate);
    ire::Campo(d, "DataRM", ftDate);
    ire::Campo(d, "Obs", ftString, 300);
    d.CreateDataSet();
    d.SetIndexFields(QStringLiteral("Linha"));
}

TImportaRmExcelHandle::~TImportaRmExcelHandle() = default;

// Anything that is not an integer, including empty text, yields 1. For example, " 4 " gives 4 and
// "x" gives 1.
int TImportaRmExcelHandle::FinalidadeDe(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? valor : 1;
}

// Each line is kept in m_log and also forwarded to OnLog when one is installed.
void TImportaRmExcelHandle::Registra(const QString& linha)
{
    m_log << linha;
    if (OnLog)
        OnLog(linha);
}

void TImportaRmExcelHandle::CarregaLocais()
{
    // Places are read once per handler, on the first lookup, and only for the session's company.
    // Keys of other companies therefore resolve to empty names.
    if (m_locaisCarregados)
        return;
    m_locaisCarregados = true;
    for (const kxsql::TRow& linha :
         kxsql::Select(GetDefaultConnection(),
                       QStringLiteral("SELECT L.PK_LOCALESTOQUE, L.DESCRICAO FROM FATLOCALESTOQUE L "
                                      "WHERE L.FK_EMPRESAS = :E"),
                       {{QStringLiteral("E"), RunTimeSession()->GetERPInfo()->IdEmpresa}}))
        m_locais.append({int(kxsql::Key(linha[0])), kxsql::Text(linha[1]).trimmed()});
}

// Linear search. An unknown key gives an empty string, which GeraRMs treats as a row without a
// usable place.
QString TImportaRmExcelHandle::DescricaoLocal(int local)
{
    CarregaLocais();
    for (const auto& par : std::as_const(m_locais))
        if (par.first == local)
            return par.second;
    return QString();
}

void TImportaRmExcelHandle::CarregaPlanilha(const QString& arquivo, TKxDataSource* fonte)
{
    // Coming back to the page reads nothing twice.
    if (!m_arquivo.isEmpty() && m_arquivo == arquivo) {
        if (fonte)
            fonte->SetDataSet(m_dados.get());
        return;
    }
    const TLeitorPlanilha planilha(arquivo, true);
    // A new file clears the old rows and allows generation again.
    m_dados->EmptyDataSet();
    m_gerado = false;
    m_arquivo = arquivo;
    // Both settings are read once per file; a later change to the preference or to Finalidade only
    // applies on the next new file.
    const bool transferencia = ire::TransferenciaAutomatica();
    const bool porObservacao = ire::AgrupaPorObservacao(Finalidade);
    const int ultima = planilha.QuantidadeLinhas();
    TKxDataSet& d = *m_dados;
    // Controls stay off during the bulk fill. The catch below re-enables them before rethrowing,
    // so a failing cell does not leave the grid frozen.
    d.DisableControls();
    try {
        TKxWaitGuard espera(QStringLiteral("Carregando itens na memória..."), ultima);
        for (int n = 2; n <= ultima; ++n) {
            d.Append();
            ire::F(d, "Linha")->SetAsInteger(n);
            // Column C holds the destination in the sheet without the
            // automatic transfer: column A is its product code there.
            const int destino = ire::Inteiro(planilha.Texto(n, transferencia ? 1 : 3));
            // The origin is column 7 in both layouts.
            const int origem = ire::Inteiro(planilha.Texto(n, 7));
            ire::F(d, "FK_LOCALESTOQUEDESTINO")->SetAsInteger(destino);
            ire::F(d, "LocalDestino")->SetAsString(DescricaoLocal(destino).left(50));
            ire::F(d, "FK_LOCALESTOQUEORIGEM")->SetAsInteger(origem);
            ire::F(d, "LocalOrigem")->SetAsString(DescricaoLocal(origem).left(50));
            ire::F(d, "FK_TIPOVEICULO")->SetAsInteger(ire::Inteiro(planilha.Texto(n, 8)));
            // A failure reading the column 6 date is not caught here and ends the load. A failing
            // column 9 date is swallowed, and the RM date then falls back to this one.
            const QDate data = planilha.Data(n, 6);
            ire::F(d, "Data")->SetAsDate(data);
            QDate dataRm;
            try {
                dataRm = planilha.Data(n, 9);
            } catch (const EKxError&) {
            }
            ire::F(d, "DataRM")->SetAsDate(dataRm.isValid() ? dataRm : data);
            // A carrier cell with no number takes kTransportadoraPadrao.
            ire::F(d, "FK_TRANSP")->SetAsInteger(ire::Inteiro(planilha.Texto(n, 10), ire::kTransportadoraPadrao));
            // In the transfer layout, product and quantity come from columns 5 and 4; otherwise
            // from columns 1 and 2. The product is cut to the field's 30 characters.
            ire::F(d, "Fk_Produto")->SetAsString(planilha.Texto(n, transferencia ? 5 : 1).left(30));
            ire::F(d, "Qtde")->SetAsBCD(planilha.Numero(n, transferencia ? 4 : 2).Rescaled(6));
            const QString obs = planilha.Texto(n, 11);
            if (!obs.isEmpty())
                ire::F(d, "Obs")->SetAsString((obs + QStringLiteral(" - Ln ") + QString::number(n)).left(300));
            d.Post();
            // The lines above without an observation of their own take it.
            if (porObservacao && !obs.isEmpty()) {
                const QString propagada = ire::F(d, "Obs")->AsString();
                // Walks back until it meets a row that already has an observation, or the start.
                // Earlier rows receive this row's text, including its row suffix, so they fall
                // into the same group.
                for (d.Prior(); !d.Bof(); d.Prior()) {
                    if (!ire::F(d, "Obs")->AsString().trimmed().isEmpty())
                        break;
                    d.Edit();
                    ire::F(d, "Obs")->SetAsString(propagada);
                    d.Post();
                }
                // Returns to the row just posted, which is the last one because Linha only grows.
                d.Last();
            }
            KxWaitStep();
        }
    } catch (...) {
        d.EnableControls();
        throw;
    }
    d.EnableControls();
    d.First();
    if (fonte)
        fonte->SetDataSet(m_dados.get());
}

// Unknown products are reported and skipped. The quantity is rounded once, and the same value goes
// to the item, its cost share and its delivery. A cost share is added only when the product's
// group has a cost centre. An invalid date gives the current time as the expected delivery. Child
// rows are posted before the item.
void TImportaRmExcelHandle::IncluiItem(TRm& rm, const QString& produto, const QDate& data,
                                       const TKxDecimal& quantidade)
{
    const QString codigo = produto.trimmed();
    const ire::TProdutoInfo info = ire::Produto(codigo);
    if (!info.Existe) {
        Mensagem(QStringLiteral("Produto: %1, não cadastrado no Sistema.").arg(codigo));
        return;
    }
    const TKxDecimal qtde = RoundQuantity(quantidade);
    TRmItem* item = rm.Itens();
    item->Append();
    item->SetFieldAsString(TRmItem::fk_produto, codigo);
    item->SetFieldAsString(TRmItem::fk_unidadefisica, info.Unidade);
    item->SetFieldAsString(TRmItem::descricao, info.DescricaoRed);
    item->SetFieldDecimal(TRmItem::quantidade, qtde);
    if (info.CentroCusto > 0) {
        TRmItemCusto* custo = item->Custo();
        custo->Append();
        custo->SetFieldAsInteger(TRmItemCusto::fk_CentroCusto, info.CentroCusto);
        custo->SetFieldDecimal(TRmItemCusto::Quantidade, qtde);
        custo->Post();
    }
    TRmItemProgEntrega* entrega = item->Entrega();
    entrega->Append();
    entrega->SetFieldDecimal(TRmItemProgEntrega::Quantidade, qtde);
    entrega->SetFieldAsDateTime(TRmItemProgEntrega::DataPrevEntregue,
                                data.isValid() ? QDateTime(data, QTime(0, 0)) : QDateTime::currentDateTime());
    entrega->Post();
    item->Post();
}

// Every item is checked against today's available stock at the requisition's origin place, and all
// shortages are logged rather than stopping at the first. Thanks to the && order, the product
// query runs only for items that are short, to exempt products allowed negative stock.
bool TImportaRmExcelHandle::SaldoInsuficiente(TRm& rm)
{
    const int origem = rm.FieldByName(QStringLiteral("FK_LOCALESTOQUEORIGEM"))->AsInteger();
    const QDate hoje = GetDefaultConnection()->DATE();
    bool falta = false;
    TRmItem* itens = rm.Itens();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString produto = itens->GetFieldAsString(TRmItem::fk_produto).trimmed();
        if (TEstoque::SaldoDisponivel(produto, origem, hoje) < itens->GetFieldAsDecimal(TRmItem::quantidade) &&
            !ire::Produto(produto).Negativo) {
            Registra(QStringLiteral("Saldo Insuficiente para o produto: ") + produto);
            falta = true;
        }
    }
    return falta;
}

// A short requisition is cancelled and not counted. Otherwise Post, ApplyUpdates and GravaLog run
// in one transaction, committed only after all three succeed. Only then is the key recorded and
// the counter advanced.
void TImportaRmExcelHandle::Finaliza(TRm& rm, int primeiraLinha, int& contador)
{
    if (SaldoInsuficiente(rm)) {
        Registra(QStringLiteral("RM não gerada, verifique a linha: %1").arg(primeiraLinha));
        rm.Cancel();
        return;
    }
    try {
        TKxTransacao transacao;
        rm.Post();
        rm.ApplyUpdates(0);
        if (GravaLog)
            GravaLog(rm);
        transacao.Commit();
    } catch (...) {
        QString motivo;
        try {
            // Rethrowing inside a nested try identifies the exception's type: only EKxError
            // contributes a reason, and other exceptions are logged without one.
            throw;
        } catch (const EKxError& erro) {
            motivo = erro.Message();
        } catch (...) {
        }
        Registra(QStringLiteral("RM não gerada, verifique a linha: %1 %2").arg(primeiraLinha).arg(motivo).trimmed());
        if (rm.IsEditing())
            rm.Cancel();
        return;
    }
    m_chaves << rm.PKValue().toLongLong();
    ++contador;
}

void TImportaRmExcelHandle::GeraRMs()
{
    // Built once per sheet read: the same lines never make requisitions twice.
    if (m_gerado)
        return;
    // Set before any work, so even a run that throws midway is not repeated until a new file is
    // loaded.
    m_gerado = true;
    m_chaves.clear();
    TKxDataSet& d = *m_dados;
    const bool porObservacao = ire::AgrupaPorObservacao(Finalidade);
    TRm rm;
    int contador = 0;
    int primeiraLinha = 0;
    bool iniciada = false;
    QString anterior;
    d.DisableControls();
    // TReabilita re-enables controls on every exit from this method, exceptions included.
    struct TReabilita {
        TKxDataSet& Dados;
        ~TReabilita() { Dados.EnableControls(); }
    } reabilita{d};
    for (d.First(); !d.Eof(); d.Next()) {
        const QString chave = porObservacao ? ire::F(d, "Obs")->AsString() : ire::F(d, "FK_LOCALESTOQUEDESTINO")->AsString();
        // Rows whose origin or destination did not resolve to a name are logged and skipped. They
        // do not close the open requisition, so a later row with the same key continues it.
        if (ire::F(d, "LocalOrigem")->AsString().isEmpty() || ire::F(d, "LocalDestino")->AsString().isEmpty()) {
            Registra(QStringLiteral("RM: %1,sem local de estoque definido, talvez pertença a outra empresa. ")
                         .arg(iniciada && rm.IsEditing() ? rm.PKValue().toLongLong() : 0));
            continue;
        }
        // Only consecutive rows share a requisition. For example, destinations 10, 10, 20 make two
        // requisitions, while 10, 20, 10 make three.
        if (!iniciada || chave != anterior) {
            if (iniciada && rm.IsEditing())
                Finaliza(rm, primeiraLinha, contador);
            iniciada = true;
            // Key -1 resets the object to empty before a new record is appended.
            rm.LoadByPk(-1);
            rm.Append();
            Registra(QStringLiteral("Gerando RM: %1").arg(rm.PKValue().toLongLong()));
            primeiraLinha = ire::F(d, "Linha")->AsInteger();
            // Header fields come from the first row of each run; later rows in the run only add
            // items.
            rm.SetFieldAsDateTime(TRm::data, QDateTime(ire::F(d, "DataRM")->AsDate(), QTime(0, 0)));
            rm.SetFieldAsInteger(TRm::fk_rmfinalidade, Finalidade);
            rm.SetFieldAsString(TRm::solicitante, RunTimeSession()->GetERPInfo()->NomeCooperador.left(60));
            const QString obs = ire::F(d, "Obs")->AsString();
            // Cuts the " - Ln n" suffix added by CarregaPlanilha, so the header keeps only the
            // typed observation.
            const int fim = obs.indexOf(QStringLiteral(" - Ln"));
            rm.SetFieldAsString(TRm::Observacao,
                                (QStringLiteral("Rm importada de Planilha Excel. ") + (fim >= 0 ? obs.left(fim) : obs))
                                    .trimmed());
            rm.SetFieldAsInteger(TRm::fk_empresa, RunTimeSession()->GetERPInfo()->IdEmpresa);
            // The header cost centre is always 1; item cost shares come from the product group.
            rm.SetFieldAsInteger(TRm::fk_centrocusto, 1);
            // Copies the four keys between fields of the same name in the sheet dataset and the
            // requisition.
            for (const char* campo : {"FK_LOCALESTOQUEORIGEM", "FK_LOCALESTOQUEDESTINO", "FK_TIPOVEICULO", "FK_TRANSP"})
                rm.FieldByName(QString::fromLatin1(campo))->SetAsInteger(ire::F(d, campo)->AsInteger());
            anterior = chave;
        }
        IncluiItem(rm, ire::F(d, "Fk_Produto")->AsString(), ire::F(d, "Data")->AsDate(), ire::F(d, "Qtde")->AsBCD());
    }
    // The last open requisition is finished after the loop.
    if (iniciada && rm.IsEditing())
        Finaliza(rm, primeiraLinha, contador);
    Registra(QStringLiteral("%1 RMs Importadas com sucesso.").arg(contador));
    // Only requisitions saved by this run are passed on.
    LiberaRMs(m_chaves);
}

// Each key is reloaded; a key that no longer loads gets only its log lines. An EKxError from
// MontaResumoItensRM is logged and the loop goes on, while other exceptions leave the method. A
// 74-dash separator follows each key.
void TImportaRmExcelHandle::LiberaRMs(const QList<qint64>& chaves)
{
    Registra(QStringLiteral("Verificando Saldo..."));
    for (qint64 chave : chaves) {
        Registra(QStringLiteral("Liberando a RM: %1").arg(chave));
        TRm rm;
        if (rm.LoadByPk(chave)) {
            try {
                TRmFacade::MontaResumoItensRM(rm);
            } catch (const EKxError& erro) {
                Registra(erro.Message());
            }
        }
        Registra(QString(74, QLatin1Char('-')));
    }
}
