/*
 * Caches, for one order or invoice, the tax data the billing calculation reads: formulas,
 * products, ICMS classes with their rates and exceptions, fiscal classifications with their
 * substitution and FCP rows, and addresses. Each lookup checks its hash first. On a miss it
 * gathers the asked key plus every not-yet-known key that the item rows or other cached entries
 * point to, and reads them through read-only queries in groups of at most kPorConsulta bound keys.
 * Every asked key is stored afterwards, as null or as an empty classification when no row came
 * back, so a miss is never queried twice. Do attaches a single context to a TPedidoNota as a named
 * child, and TomaImpostos and DevolveImpostos lend one reused TImpostos to one borrower at a time.
 */
#include "contextoimpostos.h"

#include "calcimpostosfaturamento.h"
#include "impostos.h"
#include "municipioprodutodao.h"

#include "itempedidonota.h"
#include "pedidonota.h"

#include "empresa.h"
#include "fbstatement.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxfieldvalue.h"
#include "runtimesession.h"
#include "session.h"

#include <QSet>
#include <QStringList>

#include <functional>

namespace ctximp {

// At most this many keys per query; a larger document is read in groups.
constexpr int kPorConsulta = 64;

// KxIsNull decides nullness, so a null value and an empty text both come back as an empty string.
QString Texto(const QVariant& valor)
{
    return KxIsNull(valor) ? QString() : valor.toString();
}

// A flag is set only when the text is exactly "1": null, "0" and " 1" all read as false, because
// nothing is trimmed here.
bool Marcado(const QVariant& valor)
{
    return Texto(valor) == QLatin1String("1");
}

// A null value gives 0, and so does text that toInt cannot read.
int Inteiro(const QVariant& valor)
{
    return KxIsNull(valor) ? 0 : valor.toInt();
}

// As a business object gives a NUMERIC column: exact at the column's scale, 0 when null.
TKxDecimal Decimal(const QVariant& valor, int escala = 0)
{
    // escala only shapes the zero given for null. A stored decimal keeps its own scale, and any
    // other type goes through integer conversion.
    if (KxIsNull(valor))
        return TKxDecimal(0, escala);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    return TKxDecimal::FromInt(valor.toLongLong());
}

// As GetFieldAsCurrency gives it: scale 4, 0 when null.
TKxDecimal Moeda(const QVariant& valor)
{
    // Rescaled(4) makes every result scale 4, whatever scale the column or Decimal produced.
    return Decimal(valor, 4).Rescaled(4);
}

// Only spaces at the end are removed; leading blanks and other whitespace stay.
QString SemBrancosFinais(QString texto)
{
    while (texto.endsWith(QLatin1Char(' ')))
        texto.chop(1);
    return texto;
}

bool MesmoTexto(const QString& a, const QString& b)
{
    // Used for UF and CST codes, which are compared ignoring case but not blanks.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "?, ?, ..." for a group of keys, its size rounded up to a power of two so
// that few statement texts are kept prepared; the last key fills the rest.
template <class T>
QVariantList Grupo(const QVector<T>& chaves, int inicio, QString* marcas)
{
    // Example with 70 keys: at inicio 0, quantas is 64 and tamanho 64; at inicio 64, quantas is 6
    // and tamanho is 8. The last group then binds keys 64 to 69 and repeats key 69 twice. inicio
    // must be below the key count, which every caller's loop ensures.
    const int quantas = qMin(kPorConsulta, int(chaves.size()) - inicio);
    int tamanho = 1;
    while (tamanho < quantas)
        tamanho *= 2;
    QVariantList valores;
    QStringList lista;
    for (int i = 0; i < tamanho; ++i) {
        // Repeating the last key only duplicates an IN value, so the padding adds no rows.
        valores << QVariant::fromValue(chaves[inicio + qMin(i, quantas - 1)]);
        lista << QStringLiteral("?");
    }
    *marcas = lista.join(QStringLiteral(", "));
    return valores;
}

// Runs a query with bound values, in the caller's transaction or the
// connection's read-only one, and hands each row over.
void Consulta(const QString& sql, const QVariantList& valores,
              const std::function<void(const QVector<QVariant>&)>& porLinha)
{
    // The statement is taken from the database's store and handed back after its rows are read, so
    // the same SQL text reuses it. If Execute or a callback throws, KeepStatement is skipped and
    // the unique_ptr destroys the statement.
    TKxConnection* conexao = GetDefaultConnection();
    conexao->RunInTransaction(
        [&](TFbTransaction& transacao) {
            TFbDatabase& banco = conexao->Database();
            std::unique_ptr<TFbStatement> comando = banco.TakeStatement(sql, transacao);
            for (int i = 0; i < valores.size(); ++i)
                comando->SetParam(i, valores[i]);
            comando->Execute();
            QVector<QVariant> linha;
            while (comando->Fetch()) {
                // The same vector is refilled for each row, so a callback must copy out whatever
                // it keeps.
                comando->TakeRow(linha);
                porLinha(linha);
            }
            banco.KeepStatement(std::move(comando));
        },
        true);
}

// The keys of one column of the item rows, the asked one first, each once.
QVector<QString> ChavesTexto(const QString& chave, TItemPedidoNota* itens, int coluna,
                             const std::function<bool(const QString&)>& conhecida)
{
    // The asked key is always first, even if it is blank or already known. Other values are added
    // only when they are not null, not blank, not seen earlier in the rows and not known to the
    // cache. Without an active item set, only the asked key is returned.
    QVector<QString> chaves{chave};
    QSet<QString> vistas{chave};
    TKxDataSet* linhas = itens ? itens->GetInternalDataSet() : nullptr;
    if (linhas && linhas->Active()) {
        const int indice = itens->FieldOf(coluna)->Index();
        for (int linha = 0, total = linhas->RecordCount(); linha < total; ++linha) {
            const QVariant valor = linhas->ValueAt(linha, indice);
            if (KxIsNull(valor))
                continue;
            const QString outra = valor.toString();
            // The comparison is exact, so "A" and "A " are distinct keys here and each is queried;
            // the later match trims them both.
            if (outra.trimmed().isEmpty() || vistas.contains(outra) || conhecida(outra))
                continue;
            vistas.insert(outra);
            chaves << outra;
        }
    }
    return chaves;
}

} // namespace ctximp

// Returns the first FCP row whose UF matches ignoring case. uf is not trimmed here, while the
// stored UFs were trimmed and uppercased on load.
const TCalcImpostosFcp* TCalcImpostosClassificacao::FcpDe(const QString& uf) const
{
    for (const TCalcImpostosFcp& linha : Fcp) {
        if (ctximp::MesmoTexto(linha.Uf, uf))
            return &linha;
    }
    return nullptr;
}

const TCalcImpostosClasseOrigDest* TCalcImpostosClasseIcms::Excessao(const QString& ufOrigem,
                                                                     const QString& ufDestino,
                                                                     const QString& origemMercadoria) const
{
    // Only the arguments are trimmed; the stored exception fields are compared as loaded.
    const QString origem = ufOrigem.trimmed();
    const QString destino = ufDestino.trimmed();
    const QString primeiro = origemMercadoria.trimmed();
    // The first row that matches on all three values wins.
    for (const TCalcImpostosClasseOrigDest& linha : Excessoes) {
        if (ctximp::MesmoTexto(linha.UfOrigem, origem) && ctximp::MesmoTexto(linha.UfDestino, destino) &&
            ctximp::MesmoTexto(linha.CstPrimDig, primeiro))
            return &linha;
    }
    return nullptr;
}

const TCalcImpostosClasseAliq* TCalcImpostosClasseIcms::AliquotaDaUF(const QString& uf) const
{
    const QString procurada = uf.trimmed();
    for (const TCalcImpostosClasseAliq& linha : Aliquotas) {
        if (ctximp::MesmoTexto(linha.Uf, procurada))
            return &linha;
    }
    return nullptr;
}

const TCalcImpostosClasseAliq* TCalcImpostosClasseIcms::AliquotaPorChave(int chave) const
{
    for (const TCalcImpostosClasseAliq& linha : Aliquotas) {
        if (linha.Pk == chave)
            return &linha;
    }
    return nullptr;
}

// An exception for this origin UF, destination UF and first CST digit takes precedence over the
// per-UF rate. For example, with SP to RJ and origin "0", a row (SP, RJ, "0") supplies
// AliqDestino; without one, the RJ rate row is used. Both keys are reset first, so only the row
// actually used carries a key. When nothing matches, only Encontrado and the two keys change.
bool TCalcImpostosClasseIcms::Resolve(const QString& ufOrigem, const QString& ufDestino, TClasseICMSInfo& info,
                                      const QString& origemMercadoria, const QString& ufAliquota) const
{
    info.Encontrado = true;
    info.PkClasseIcmsOrigDest = 0;
    info.PkClasseIcmsAliq = 0;
    if (const TCalcImpostosClasseOrigDest* excessao = Excessao(ufOrigem, ufDestino, origemMercadoria)) {
        info.Aliquota = excessao->AliqDestino;
        info.Reducao = excessao->AliqReducao;
        info.Cst = excessao->CstSegDig;
        info.Diferimento = excessao->AliqDif;
        info.PkClasseIcmsOrigDest = excessao->Pk;
        return true;
    }
    // ufAliquota is not trimmed before this test, so a blank but non-empty value is still looked
    // up instead of the destination.
    if (const TCalcImpostosClasseAliq* aliquota = AliquotaDaUF(ufAliquota.isEmpty() ? ufDestino : ufAliquota)) {
        info.Aliquota = aliquota->AliqIcms;
        info.Reducao = aliquota->AliqReducao;
        info.Cst = aliquota->Cst;
        info.Diferimento = aliquota->AliqDif;
        info.PkClasseIcmsAliq = aliquota->Pk;
        return true;
    }
    info.Encontrado = false;
    return false;
}

TContextoImpostos::TContextoImpostos(QObject* owner) : QObject(owner) {}

TContextoImpostos::~TContextoImpostos() = default;

// Looks for a child with the fixed name and the right type. Otherwise it creates one with
// pedidoNota as its QObject parent, so the cache is destroyed with the document.
TContextoImpostos* TContextoImpostos::Do(TPedidoNota* pedidoNota)
{
    static const QString nome = QStringLiteral("TCalcImpostosFaturamento.Contexto");
    for (QObject* filho : pedidoNota->children()) {
        if (filho->objectName() == nome) {
            if (auto* contexto = dynamic_cast<TContextoImpostos*>(filho))
                return contexto;
        }
    }
    auto* contexto = new TContextoImpostos(pedidoNota);
    contexto->setObjectName(nome);
    return contexto;
}

// Returns nullptr while the object is lent. A caller that gets it must call DevolveImpostos, or
// every later request fails. Reinicia resets the same object between loans.
TImpostos* TContextoImpostos::TomaImpostos()
{
    if (m_impostosEmUso)
        return nullptr;
    if (m_impostos)
        m_impostos->Reinicia();
    else
        m_impostos = std::make_unique<TImpostos>();
    m_impostosEmUso = true;
    return m_impostos.get();
}

void TContextoImpostos::DevolveImpostos()
{
    m_impostosEmUso = false;
}

// Returns 0 when the session has no company, or the company set is inactive or empty.
int TContextoImpostos::EmpresaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return empresa && empresa->Active() && !empresa->IsEmpty() ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas)
                                                               : 0;
}

int TContextoImpostos::AtividadeEmpresa()
{
    // A negative value is taken as not yet read; the session value is then fetched once and kept.
    if (m_atividadeEmpresa < 0)
        m_atividadeEmpresa = AtividadeEmpresaSessao();
    return m_atividadeEmpresa;
}

TKxDecimal TContextoImpostos::AliquotaIssMunicipioProduto(int municipio, const QString& produto)
{
    const QPair<int, QString> chave(municipio, produto);
    auto it = m_issMunicipioProduto.constFind(chave);
    if (it != m_issMunicipioProduto.constEnd())
        return it.value();
    // Every result is cached, zero included, so each municipality and product pair is asked for
    // once.
    const TKxDecimal aliquota = TMunicipioProdutoDAO::GetAliquotaIss(municipio, produto);
    m_issMunicipioProduto.insert(chave, aliquota);
    return aliquota;
}

bool TContextoImpostos::Contribuinte(int cliFor)
{
    auto it = m_contribuintes.constFind(cliFor);
    if (it != m_contribuintes.constEnd())
        return it.value();
    // Both answers are cached per customer or supplier key, so the lookup runs at most once for
    // each.
    const bool contribuinte = TCalcImpostosFaturamento::IsContribuinte(cliFor);
    m_contribuintes.insert(cliFor, contribuinte);
    return contribuinte;
}

// --- formulas

const TCalcImpostosFormula* TContextoImpostos::Formula(const QString& chave, TItemPedidoNota* itens)
{
    // Blank keys never reach the database. A key stored as null by an earlier load returns nullptr
    // without a new query.
    if (chave.trimmed().isEmpty())
        return nullptr;
    auto it = m_formulas.constFind(chave);
    if (it == m_formulas.constEnd()) {
        CarregaFormulas(chave, itens);
        it = m_formulas.constFind(chave);
    }
    return it != m_formulas.constEnd() ? it.value().get() : nullptr;
}

void TContextoImpostos::CarregaFormulas(const QString& chave, TItemPedidoNota* itens)
{
    // conhecida excludes keys already in the cache, misses included, so a failed key is not
    // queried again.
    const QVector<QString> chaves = ctximp::ChavesTexto(chave, itens, TItemPedidoNota::fk_macro,
                                                        [this](const QString& k) { return m_formulas.contains(k); });
    for (int inicio = 0; inicio < chaves.size(); inicio += ctximp::kPorConsulta) {
        QString marcas;
        const QVariantList valores = ctximp::Grupo(chaves, inicio, &marcas);
        QHash<QString, std::shared_ptr<TCalcImpostosFormula>> lidas;
        ctximp::Consulta(
            QStringLiteral(
                "SELECT M.PK_MACRO, M.FK_CLASSEICMS, M.FK_CFOPEST, M.FK_CFOPFORA, M.FK_CFOPEXT, M.FK_CFOPESTSUBST, "
                "M.FK_CFOPFORASUBST, M.FK_SITTRIBUTARIA, M.FK_SITTRIBUTARIASUBST, M.FK_SITTRIBPIS, "
                "M.FK_SITTRIBCOFINS, M.FK_SITTRIBIPI, M.TIPOCALCFCP, M.CODBENEFFISCAL, M.ALIQINSS, M.REDUCAOINSS, "
                "M.ALIQIRRF, M.PIS, M.COFINS, M.CONTSOCIAL, M.ALIQISS, M.CALCULAIMPOSTO, M.ICMSSERVICO, "
                "M.IPIBASEICMS, M.BASEICMSEMDOBRO, M.ISSRETIDO, M.DEDUZICMSBASEPISCOFINS, M.DESCONTOBASEICMS, "
                "M.GERAPARTILHAICMS, M.CONV522017, M.CONV932015, M.USOCONSUMO, S.PK_SITTRIBUTARIA, S.CALCICMS, "
                "S.CALCIPI, S.OUTROSICMS, S.OUTROSIPI, S.ICMSSTRET, S.MOTIVODESICMS "
                "FROM FATMACRO M LEFT JOIN FATSITTRIBUTARIA S ON S.PK_SITTRIBUTARIA = TRIM(M.FK_SITTRIBUTARIA) "
                "WHERE M.PK_MACRO IN (%1)")
                .arg(marcas),
            valores, [&lidas](const QVector<QVariant>& l) {
                using namespace ctximp;
                // Columns are read by their position in the SELECT, with l[0] the key; reordering
                // the column list means renumbering every index below.
                auto f = std::make_shared<TCalcImpostosFormula>();
                f->FkClasseIcms = Inteiro(l[1]);
                f->CfopEst = Texto(l[2]);
                f->CfopFora = Texto(l[3]);
                f->CfopExt = Texto(l[4]);
                f->CfopEstSubst = Texto(l[5]);
                f->CfopForaSubst = Texto(l[6]);
                f->SitTributaria = Texto(l[7]);
                f->SitTributariaSubst = Texto(l[8]);
                f->SitTribPis = Texto(l[9]);
                f->SitTribCofins = Texto(l[10]);
                f->SitTribIpi = Texto(l[11]);
                f->TipoCalcFcp = Texto(l[12]);
                f->CodBenefFiscal = Texto(l[13]);
                f->AliqInss = Decimal(l[14], 4);
                f->ReducaoInss = Decimal(l[15], 4);
                f->AliqIrrf = Decimal(l[16], 4);
                f->Pis = Decimal(l[17], 4);
                f->Cofins = Decimal(l[18], 4);
                f->ContSocial = Decimal(l[19], 4);
                f->AliqIss = Decimal(l[20], 4);
                f->CalculaImposto = Marcado(l[21]);
                f->IcmsServico = Marcado(l[22]);
                f->IpiBaseIcms = Marcado(l[23]);
                f->BaseIcmsEmDobro = Marcado(l[24]);
                f->IssRetido = Marcado(l[25]);
                f->DeduzIcmsBasePisCofins = Marcado(l[26]);
                f->DescontoBaseIcms = Marcado(l[27]);
                f->GeraPartilhaIcms = Marcado(l[28]);
                f->Conv522017 = Marcado(l[29]);
                f->Conv932015 = Marcado(l[30]);
                // Unlike the other flags, USOCONSUMO is trimmed before it is compared with "1".
                f->UsoConsumo = Texto(l[31]).trimmed() == QLatin1String("1");
                // S.PK_SITTRIBUTARIA is null only when the LEFT JOIN found no tax situation, so
                // this records whether the S columns are real.
                f->TemSituacao = !KxIsNull(l[32]);
                f->CalcIcms = Marcado(l[33]);
                f->CalcIpi = Marcado(l[34]);
                f->OutrosIcms = Marcado(l[35]);
                f->OutrosIpi = Marcado(l[36]);
                f->IcmsStRet = Marcado(l[37]);
                // Null is kept apart from zero because Inteiro maps both to 0.
                f->MotivoDesIcmsNulo = KxIsNull(l[38]);
                f->MotivoDesIcms = Inteiro(l[38]);
                // Each row is indexed by its key without trailing blanks, so it can be matched to
                // each asked key with the same trimming.
                lidas.insert(SemBrancosFinais(Texto(l[0])), f);
            });
        // The database compares keys ignoring trailing blanks: so does the
        // match of each asked key with the rows read.
        for (int i = inicio; i < qMin(inicio + ctximp::kPorConsulta, int(chaves.size())); ++i)
            m_formulas.insert(chaves[i], lidas.value(ctximp::SemBrancosFinais(chaves[i])));
    }
}

// --- products

const TCalcImpostosProduto* TContextoImpostos::Produto(const QString& chave, TItemPedidoNota* itens)
{
    if (chave.trimmed().isEmpty())
        return nullptr;
    auto it = m_produtos.constFind(chave);
    if (it == m_produtos.constEnd()) {
        CarregaProdutos(chave, itens);
        it = m_produtos.constFind(chave);
    }
    return it != m_produtos.constEnd() ? it.value().get() : nullptr;
}

void TContextoImpostos::CarregaProdutos(const QString& chave, TItemPedidoNota* itens)
{
    const QVector<QString> chaves = ctximp::ChavesTexto(chave, itens, TItemPedidoNota::fk_produto,
                                                        [this](const QString& k) { return m_produtos.contains(k); });
    // Read once per load, because the subquery's origin depends on the session company.
    const int empresa = EmpresaSessao();
    for (int inicio = 0; inicio < chaves.size(); inicio += ctximp::kPorConsulta) {
        QString marcas;
        QVariantList valores = ctximp::Grupo(chaves, inicio, &marcas);
        // The company goes first because the subquery's marker comes before the IN list in the SQL
        // text.
        valores.prepend(empresa);
        QHash<QString, std::shared_ptr<TCalcImpostosProduto>> lidos;
        ctximp::Consulta(
            QStringLiteral("SELECT P.PK_PRODUTO, P.PRODUTOSERVICO, P.FK_CLASSEICMS, P.CST1DIGITO, P.ALIQISS, "
                           "(SELECT FIRST 1 O.ORIGMERC FROM ORIGMERCEMPRESA O WHERE O.FK_PRODUTO = P.PK_PRODUTO "
                           "AND O.FK_EMPRESA = ?) FROM FATPRODUTO P WHERE P.PK_PRODUTO IN (%1)")
                .arg(marcas),
            valores, [&lidos](const QVector<QVariant>& l) {
                using namespace ctximp;
                auto dados = std::make_shared<TCalcImpostosProduto>();
                // Trimmed and uppercased so a product/service flag compares exactly.
                dados->ProdutoServico = Texto(l[1]).trimmed().toUpper();
                dados->FkClasseIcms = Inteiro(l[2]);
                dados->AliqIss = Decimal(l[4]);
                // A company-specific origin wins; when the subquery finds none, or finds a blank
                // one, the product's own CST1DIGITO is used.
                dados->OrigemMercadoria = Texto(l[5]).trimmed();
                if (dados->OrigemMercadoria.isEmpty())
                    dados->OrigemMercadoria = Texto(l[3]).trimmed();
                lidos.insert(SemBrancosFinais(Texto(l[0])), dados);
            });
        for (int i = inicio; i < qMin(inicio + ctximp::kPorConsulta, int(chaves.size())); ++i)
            m_produtos.insert(chaves[i], lidos.value(ctximp::SemBrancosFinais(chaves[i])));
    }
}

// --- ICMS classes

const TCalcImpostosClasseIcms* TContextoImpostos::ClasseIcms(int chave)
{
    // A key of zero or less means no class, and is neither queried nor cached.
    if (chave <= 0)
        return nullptr;
    auto it = m_classes.constFind(chave);
    if (it == m_classes.constEnd()) {
        CarregaClasses(chave);
        it = m_classes.constFind(chave);
    }
    return it != m_classes.constEnd() ? it.value().get() : nullptr;
}

// Besides the asked class, it gathers every unknown class that the cached formulas and products
// point to, so one set of queries serves them all.
void TContextoImpostos::CarregaClasses(int chave)
{
    QVector<int> chaves{chave};
    const auto junta = [&](int outra) {
        if (outra > 0 && !m_classes.contains(outra) && !chaves.contains(outra))
            chaves << outra;
    };
    for (const auto& formula : std::as_const(m_formulas)) {
        if (formula)
            junta(formula->FkClasseIcms);
    }
    for (const auto& produto : std::as_const(m_produtos)) {
        if (produto)
            junta(produto->FkClasseIcms);
    }
    for (int inicio = 0; inicio < chaves.size(); inicio += ctximp::kPorConsulta) {
        QString marcas;
        const QVariantList valores = ctximp::Grupo(chaves, inicio, &marcas);
        QHash<int, std::shared_ptr<TCalcImpostosClasseIcms>> lidas;
        ctximp::Consulta(
            QStringLiteral("SELECT C.PK_CLASSEICMS, A.PK_CLASSEICMSALIQ, A.FK_UF, A.CST2DIGITO, A.ALIQICMS, "
                           "A.ALIQREDUCAO, A.ALIQDIF, A.ALIQINTERNAICMS FROM FATCLASSEICMS C "
                           "LEFT JOIN FATCLASSEICMSALIQ A ON A.FK_CLASSEICMS = C.PK_CLASSEICMS "
                           "WHERE C.PK_CLASSEICMS IN (%1)")
                .arg(marcas),
            valores, [&lidas](const QVector<QVariant>& l) {
                using namespace ctximp;
                // operator[] creates the class on its first row. A class with no rate rows still
                // exists, because the LEFT JOIN gives it one row with nulls.
                std::shared_ptr<TCalcImpostosClasseIcms>& classe = lidas[Inteiro(l[0])];
                if (!classe)
                    classe = std::make_shared<TCalcImpostosClasseIcms>();
                // A null rate key is that filler row, so no rate is added.
                if (KxIsNull(l[1]))
                    return;
                TCalcImpostosClasseAliq linha;
                linha.Pk = Inteiro(l[1]);
                linha.Uf = Texto(l[2]);
                linha.Cst = Texto(l[3]);
                linha.AliqIcms = Moeda(l[4]);
                linha.AliqReducao = Moeda(l[5]);
                linha.AliqDif = Moeda(l[6]);
                linha.AliqInternaIcms = Decimal(l[7], 4);
                classe->Aliquotas << linha;
            });
        // Exceptions are read only when some class was found, with the same markers and bound
        // values as the class query.
        if (!lidas.isEmpty()) {
            ctximp::Consulta(
                QStringLiteral("SELECT FK_CLASSEICMS, PK_CLASSEICMSORIGDEST, FK_UFORIGEM, FK_UFDESTINO, CST_PRIMDIG, "
                               "CST_SEGDIG, ALIQDESTINO, ALIQREDUCAO, ALIQDIF FROM FATCLASSEICMSORIGDEST "
                               "WHERE FK_CLASSEICMS IN (%1)")
                    .arg(marcas),
                valores, [&lidas](const QVector<QVariant>& l) {
                    using namespace ctximp;
                    // Exception rows of classes that were not found are skipped.
                    auto classe = lidas.find(Inteiro(l[0]));
                    if (classe == lidas.end())
                        return;
                    TCalcImpostosClasseOrigDest linha;
                    linha.Pk = Inteiro(l[1]);
                    linha.UfOrigem = Texto(l[2]);
                    linha.UfDestino = Texto(l[3]);
                    linha.CstPrimDig = Texto(l[4]);
                    linha.CstSegDig = Texto(l[5]);
                    linha.AliqDestino = Moeda(l[6]);
                    linha.AliqReducao = Moeda(l[7]);
                    linha.AliqDif = Moeda(l[8]);
                    classe.value()->Excessoes << linha;
                });
        }
        // Keys with no class row are stored as null, so ClasseIcms gives nullptr for them from
        // then on.
        for (int i = inicio; i < qMin(inicio + ctximp::kPorConsulta, int(chaves.size())); ++i)
            m_classes.insert(chaves[i], lidas.value(chaves[i]));
    }
}

// --- classifications

const TCalcImpostosClassificacao& TContextoImpostos::Classificacao(int chave, TItemPedidoNota* itens)
{
    // Always returns a classification. A key with no row, or a key of zero or less, gets a
    // default-built one kept in the hash, and its Existe is not set by the load.
    auto it = m_classificacoes.constFind(chave);
    if (it != m_classificacoes.constEnd())
        return it.value();
    if (chave > 0)
        CarregaClassificacoes(chave, itens);
    it = m_classificacoes.constFind(chave);
    if (it != m_classificacoes.constEnd())
        return it.value();
    // Reached only for keys of zero or less, because a load stores every key it was given, the
    // asked one included.
    return m_classificacoes.insert(chave, TCalcImpostosClassificacao()).value();
}

// The classification asked for and every other one the item rows point to
// that is not known yet; a key without a row is remembered as missing.
void TContextoImpostos::CarregaClassificacoes(int chave, TItemPedidoNota* itens)
{
    QVector<int> chaves{chave};
    TKxDataSet* linhas = itens ? itens->GetInternalDataSet() : nullptr;
    if (linhas && linhas->Active()) {
        const int coluna = itens->FieldOf(TItemPedidoNota::fk_clasFiscal)->Index();
        for (int linha = 0, total = linhas->RecordCount(); linha < total; ++linha) {
            const QVariant valor = linhas->ValueAt(linha, coluna);
            bool ok = false;
            // ok stays false for text that is not a whole number, so such values are skipped.
            const int outra = KxIsNull(valor) ? 0 : valor.toInt(&ok);
            if (ok && outra > 0 && !m_classificacoes.contains(outra) && !chaves.contains(outra))
                chaves << outra;
        }
    }
    for (int inicio = 0; inicio < chaves.size(); inicio += ctximp::kPorConsulta) {
        QString marcas;
        const QVariantList valores = ctximp::Grupo(chaves, inicio, &marcas);
        QHash<int, TCalcImpostosClassificacao> lidas;
        ctximp::Consulta(
            QStringLiteral("SELECT PK_CLASFISCAL, IMPOSTOIMPORT, IPISAIDA, IPIENTRADA, MARGEMLUCRO, IPIEMVALOR, "
                           "IPIEMVALORENTRADA, FK_SITTRIBIPISAIDA FROM FATCLASFISCAL WHERE PK_CLASFISCAL IN (%1)")
                .arg(marcas),
            valores, [&lidas](const QVector<QVariant>& l) {
                using namespace ctximp;
                // Existe marks a key whose row exists; keys without rows are stored later as
                // default values.
                TCalcImpostosClassificacao& c = lidas[Inteiro(l[0])];
                c.Existe = true;
                c.ImpostoImport = Decimal(l[1]);
                c.IpiSaida = Decimal(l[2]);
                c.IpiEntrada = Decimal(l[3]);
                c.MargemLucro = Decimal(l[4]);
                c.IpiEmValor = Decimal(l[5]);
                c.IpiEmValorEntrada = Decimal(l[6]);
                c.SitTribIpiSaida = Texto(l[7]).trimmed();
            });
        // The substitution and FCP queries run only when at least one classification was found.
        if (!lidas.isEmpty()) {
            ctximp::Consulta(
                QStringLiteral("SELECT FK_CLASFISCAL, FK_UF, VALORSUBSTITUICAO, ALIQSUBSTITUICAO, MARGEMLUCRO, "
                               "REDUCAO, SUBTRIBUTARIA, DIFALIQUOTA, DIFALIQCOMIPI, DIFCONTRIBUINTE, "
                               "DIFCONTRIBCOMICMS, CARGALIQ, ICMS5291 FROM FATSUBTRIBUTARIA "
                               "WHERE FK_CLASFISCAL IN (%1)")
                    .arg(marcas),
                valores, [&lidas](const QVector<QVariant>& l) {
                    using namespace ctximp;
                    auto c = lidas.find(Inteiro(l[0]));
                    if (c == lidas.end())
                        return;
                    TCalcImpostosSubst linha;
                    // Stored trimmed and uppercased, so a lookup must pass the UF in the same
                    // form.
                    linha.Uf = Texto(l[1]).trimmed().toUpper();
                    linha.ValorSubstituicao = Decimal(l[2]);
                    linha.AliqSubstituicao = Decimal(l[3]);
                    linha.MargemLucro = Decimal(l[4]);
                    linha.Reducao = Decimal(l[5]);
                    linha.SubTributaria = Marcado(l[6]);
                    linha.DifAliquota = Marcado(l[7]);
                    linha.DifAliqComIpi = Marcado(l[8]);
                    linha.DifContribuinte = Marcado(l[9]);
                    linha.DifContribComIcms = Marcado(l[10]);
                    linha.CargaLiq = Marcado(l[11]);
                    linha.Icms5291 = Marcado(l[12]);
                    c->Substituicao << linha;
                });
            ctximp::Consulta(
                QStringLiteral("SELECT FK_CLASFISCAL, FK_UF, ALIQ, PERCREDPARTILHA FROM FCP "
                               "WHERE FK_CLASFISCAL IN (%1)")
                    .arg(marcas),
                valores, [&lidas](const QVector<QVariant>& l) {
                    using namespace ctximp;
                    auto c = lidas.find(Inteiro(l[0]));
                    if (c != lidas.end())
                        c->Fcp << TCalcImpostosFcp{Texto(l[1]).trimmed().toUpper(), Decimal(l[2]), Decimal(l[3])};
                });
        }
        // Every key of the group is stored, those without rows as default values, so later calls
        // find them in the cache.
        for (int i = inicio; i < qMin(inicio + ctximp::kPorConsulta, int(chaves.size())); ++i)
            m_classificacoes.insert(chaves[i], lidas.value(chaves[i]));
    }
}

// --- addresses

const TCalcImpostosEndereco* TContextoImpostos::Endereco(int chave, std::initializer_list<int> outras)
{
    // A key of zero or less gives nullptr and is not cached.
    if (chave <= 0)
        return nullptr;
    auto it = m_enderecos.constFind(chave);
    if (it != m_enderecos.constEnd())
        return it.value().get();
    // Unlike the other loaders, the asked key and the extra keys are bound in a single group
    // starting at 0.
    QVector<int> chaves{chave};
    for (int outra : outras) {
        if (outra > 0 && !m_enderecos.contains(outra) && !chaves.contains(outra))
            chaves << outra;
    }
    QString marcas;
    const QVariantList valores = ctximp::Grupo(chaves, 0, &marcas);
    QHash<int, std::shared_ptr<TCalcImpostosEndereco>> lidos;
    ctximp::Consulta(
        QStringLiteral("SELECT E.PK_ENDCLIFOR, E.FK_UF, E.IE, E.CODIGOSUFRAMA, E.FK_MUNICIPIO, M.PK_MUNICIPIO, "
                       "M.ALIQISS, U.PK_UF, U.ALIQINTERNAICMS FROM ALLENDCLIFOR E "
                       "LEFT JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = E.FK_MUNICIPIO "
                       "LEFT JOIN ALLUF U ON U.PK_UF = M.FK_UF WHERE E.PK_ENDCLIFOR IN (%1)")
            .arg(marcas),
        valores, [&lidos](const QVector<QVariant>& l) {
            using namespace ctximp;
            auto e = std::make_shared<TCalcImpostosEndereco>();
            e->Uf = Texto(l[1]).trimmed().toUpper();
            e->Ie = Texto(l[2]).trimmed();
            e->CodigoSuframa = Texto(l[3]).trimmed();
            e->FkMunicipio = Inteiro(l[4]);
            // TemMunicipio and TemEstado record whether each LEFT JOIN found its row, since
            // Decimal gives 0 for the missing rates.
            e->TemMunicipio = !KxIsNull(l[5]);
            e->AliqIssMunicipio = Decimal(l[6], 4);
            e->TemEstado = !KxIsNull(l[7]);
            e->AliqInternaEstado = Decimal(l[8], 4);
            lidos.insert(Inteiro(l[0]), e);
        });
    // Keys with no address row are stored as null, so they return nullptr later without a query.
    for (int lida : std::as_const(chaves))
        m_enderecos.insert(lida, lidos.value(lida));
    return m_enderecos.value(chave).get();
}
