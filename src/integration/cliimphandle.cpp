/*
 * Imports clients and suppliers from a layout file. Each line becomes an ALLCLIFOR row, with up to
 * three ALLENDCLIFOR addresses (main, delivery, billing) and up to two ALLCONTATOCLIFOR contacts.
 * LeArquivoLayout fills the caller's buffer, marking read problems in MENS_ERRO, and then calls
 * ValidaRegistros, which adds duplicate-reference and missing-name problems. GravaClientes then
 * writes, one at a time inside a TPontoSalvamento, each line that MensagemBloqueia lets through.
 * The handle caches states, cities and countries by trimmed name, and keeps the set of references
 * already in ALLCLIFOR, which validation and writing each reload first.
 */
#include "cliimphandle.h"

#include "kxcolformatlist.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"

using namespace importacao;

namespace {

// Characters dropped from documents and state registrations: period, slash, hyphen and comma, so
// "12.345.678/0001-90" becomes "12345678000190".
const QString kMascara = QStringLiteral("./-,");

QString SemMascara(const QString& texto)
{
    return RemoveChars(texto, kMascara);
}

// A blank value or "ISENTA" becomes "ISENTO"; any other value only loses the mask characters.
QString Isento(const QString& ie)
{
    return ie.isEmpty() || ie == QLatin1String("ISENTA") ? QStringLiteral("ISENTO") : SemMascara(ie);
}

// A birthday as "dd/mm/yyyy"; anything else is no date.
QVariant Aniversario(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? QVariant(d) : QVariant();
}

// The street, number and complement that one ALLENDCLIFOR row receives.
struct TEndereco {
    QString Endereco, Numero, Complemento;
};

// "Rua A, 120, fundos": the street before the first comma, the number after
// it (for the main address only up to a second comma), the complement after
// the last one.
TEndereco Divide(const QString& texto, const QString& numero, const QString& complemento, bool principal)
{
    // Traced for "Rua A, 120, fundos" as the main address: Endereco is "Rua A", Numero " 120" (the
    // leading space stays) and Complemento "fundos". For other addresses Numero keeps " 120,
    // fundos", which GravaEndereco cuts to " 120, fund".
    TEndereco e;
    const qsizetype virgula = texto.indexOf(u',');
    // Without a comma the given number and complement are used; delivery and billing callers pass
    // empty ones.
    if (virgula < 0) {
        e.Endereco = texto;
        e.Numero = numero;
        e.Complemento = complemento;
        return e;
    }
    e.Endereco = texto.left(virgula);
    e.Numero = texto.mid(virgula + 1);
    if (principal) {
        const qsizetype segunda = e.Numero.indexOf(u',');
        if (segunda >= 0)
            e.Numero.truncate(segunda);
    }
    // The complement comes from ComplementoEndereco, so "Rua A, 120" gives an empty complement.
    e.Complemento = TCliImpHandle::ComplementoEndereco(texto);
    return e;
}

// Inputs of one ALLENDCLIFOR row; the five flags mark which roles the address plays for its client
// or supplier.
struct TGravaEndereco {
    qint64 CliFor = 0;
    qint64 Municipio = 0;
    qint64 Pais = 0;
    bool Entrega = false, Comercial = false, EndDefault = false, Faturamento = false, Cobranca = false;
    TEndereco Texto;
    QString Bairro, Cep, Uf, Ie, CnpjCpf, PontoRef;
};

void GravaEndereco(const TGravaEndereco& e)
{
    // Each row gets a new key. Street, complement, state and number are cut to 100, 60, 2 and 10
    // characters; the other texts are written as they come.
    Executa(QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, COMERCIAL, "
                           "ENDDEFAULT, FATURAMENTO, COBRANCA, ENDERECO, COMPLEMENTO, BAIRRO, CEP, FK_UF, NUMERO, IE, "
                           "CNPJ_CPF, FK_PAIS, PONTOREF) VALUES (:K, :C, :M, :ENT, :COM, :DEF, :FAT, :COB, :END, :COMPL, "
                           ":BAI, :CEP, :UF, :NUM, :IE, :DOC, :PAIS, :REF)"),
            {{QStringLiteral("K"), NovaChave(QStringLiteral("ALLENDCLIFOR"))},
             {QStringLiteral("C"), e.CliFor},
             {QStringLiteral("M"), ChaveOuNulo(e.Municipio)},
             {QStringLiteral("ENT"), Flag(e.Entrega)},
             {QStringLiteral("COM"), Flag(e.Comercial)},
             {QStringLiteral("DEF"), Flag(e.EndDefault)},
             {QStringLiteral("FAT"), Flag(e.Faturamento)},
             {QStringLiteral("COB"), Flag(e.Cobranca)},
             {QStringLiteral("END"), TextoOuNulo(e.Texto.Endereco.left(100))},
             {QStringLiteral("COMPL"), TextoOuNulo(e.Texto.Complemento.left(60))},
             {QStringLiteral("BAI"), TextoOuNulo(e.Bairro)},
             {QStringLiteral("CEP"), TextoOuNulo(e.Cep)},
             {QStringLiteral("UF"), TextoOuNulo(e.Uf.left(2))},
             {QStringLiteral("NUM"), TextoOuNulo(e.Texto.Numero.left(10))},
             {QStringLiteral("IE"), TextoOuNulo(e.Ie)},
             {QStringLiteral("DOC"), TextoOuNulo(e.CnpjCpf)},
             {QStringLiteral("PAIS"), ChaveOuNulo(e.Pais)},
             {QStringLiteral("REF"), TextoOuNulo(e.PontoRef)}});
}

void GravaContato(qint64 cliFor, const TCliImpLinha& l, const QString& tipoPessoa, const QString& fone)
{
    // PADRAO and ATIVO are written as '1'. Main and second contact receive the same line data and
    // differ only in the phone passed in.
    Executa(QStringLiteral("INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FONE, PADRAO, FK_CLIFOR, NOME, EMAIL, FAX, "
                           "ATIVO, INDICACAO, DATAANIVERSARIO, IM, CELULAR) VALUES (:K, :FONE, '1', :C, :NOME, :EMAIL, "
                           ":FAX, '1', :IND, :ANIV, :IM, :CEL)"),
            {{QStringLiteral("K"), NovaChave(QStringLiteral("ALLCONTATOCLIFOR"))},
             {QStringLiteral("FONE"), TextoOuNulo(fone)},
             {QStringLiteral("C"), cliFor},
             {QStringLiteral("NOME"), l.CONTAT},
             {QStringLiteral("EMAIL"), TextoOuNulo(l.EMAIL)},
             {QStringLiteral("FAX"), TextoOuNulo(l.FAXCLI)},
             {QStringLiteral("IND"), tipoPessoa},
             {QStringLiteral("ANIV"), Aniversario(l.DATAANIVERSARIO)},
             {QStringLiteral("IM"), TextoOuNulo(l.IM)},
             {QStringLiteral("CEL"), TextoOuNulo(l.CELULAR)}});
}

}  // namespace

int TCliImpHandle::ClienteCadastrado(const QString& codigo)
{
    const auto linhas = Consulta(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE REFERENCIA = :R"),
                                 {{QStringLiteral("R"), codigo}});
    return linhas.isEmpty() ? 0 : linhas.first().value(0).toInt();
}

bool TCliImpHandle::UFCadastrada(const QString& uf)
{
    const QString u = uf.trimmed();
    // Anything blank or longer than two characters is rejected without a query.
    if (u.isEmpty() || u.size() > 2)
        return false;
    return !Consulta(QStringLiteral("SELECT PK_UF FROM ALLUF WHERE PK_UF = :UF"), {{QStringLiteral("UF"), u}}).isEmpty();
}

// The name is a prefix, as typed ("%" and "_" are no wildcards here); a blank
// name finds no city, rather than the first of the state.
qint64 TCliImpHandle::BuscaMunicipio(const QString& nome, const QString& uf)
{
    // The search is limited to the state; when several cities match, the lowest key wins.
    const QString n = nome.trimmed();
    if (n.isEmpty())
        return 0;
    const auto linhas = Consulta(QStringLiteral("SELECT PK_MUNICIPIO FROM ALLMUNICIPIO WHERE MUNICIPIO STARTING WITH :N "
                                                "AND FK_UF = :UF ORDER BY PK_MUNICIPIO"),
                                 {{QStringLiteral("N"), n}, {QStringLiteral("UF"), uf}});
    if (!linhas.isEmpty())
        return linhas.first().value(0).toLongLong();
    // A city is only made for a registered state, so an unknown state gives 0, and the callers
    // write no address with it.
    if (!UFCadastrada(uf))
        return 0;
    const qint64 chave = NovaChave(QStringLiteral("ALLMUNICIPIO"));
    // The new city keeps the name as passed, cut to 60 characters, under the trimmed state.
    Executa(QStringLiteral("INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (:K, :N, :UF)"),
            {{QStringLiteral("K"), chave}, {QStringLiteral("N"), nome.left(60)}, {QStringLiteral("UF"), uf.trimmed()}});
    return chave;
}

qint64 TCliImpHandle::BuscaPais(const QString& nome)
{
    // Callers here ask only for non-blank names; an empty prefix would match every country. When
    // no country starts with the name, one is added and its new key returned.
    const auto linhas = Consulta(
        QStringLiteral("SELECT PK_PAIS FROM ALLPAIS WHERE NOMEPAIS STARTING WITH :N ORDER BY PK_PAIS"),
        {{QStringLiteral("N"), nome.trimmed()}});
    if (!linhas.isEmpty())
        return linhas.first().value(0).toLongLong();
    const qint64 chave = NovaChave(QStringLiteral("ALLPAIS"));
    Executa(QStringLiteral("INSERT INTO ALLPAIS (PK_PAIS, NOMEPAIS) VALUES (:K, :N)"),
            {{QStringLiteral("K"), chave}, {QStringLiteral("N"), nome.left(60)}});
    return chave;
}

QString TCliImpHandle::ComplementoEndereco(const QString& texto)
{
    // Takes what follows the last comma (the whole text when there is none), at most 60
    // characters, and drops its leading digits: " 120B" gives "B", " 120 fundos" gives "fundos", "
    // 120" gives an empty string.
    const qsizetype virgula = texto.lastIndexOf(u',');
    const QString resto = texto.mid(virgula + 1).left(60).trimmed();
    for (qsizetype i = 0; i < resto.size(); ++i)
        if (resto.at(i) < u'0' || resto.at(i) > u'9')
            return resto.mid(i).trimmed();
    return QString();
}

bool TCliImpHandle::DocumentoValido(const QString& documento)
{
    // Eleven characters after unmasking are checked as a CPF; any other length, empty included, is
    // checked as a CNPJ.
    const QString d = SemMascara(documento).trimmed();
    return ValidaCPFCNPJ(d, d.size() == 11 ? QStringLiteral("F") : QStringLiteral("J"));
}

bool TCliImpHandle::UF(const QString& uf)
{
    const QString u = uf.trimmed();
    // Each trimmed state goes to the database once per handle, and a false answer is kept as well.
    auto it = m_ufs.constFind(u);
    if (it == m_ufs.constEnd())
        it = m_ufs.insert(u, UFCadastrada(u));
    return it.value();
}

qint64 TCliImpHandle::Municipio(const QString& nome, const QString& uf)
{
    // Keyed by trimmed name and state: " X " in "SP" uses the key "X|SP". A city made by
    // BuscaMunicipio is therefore made once while the cache lives.
    const QString chave = nome.trimmed() + u'|' + uf.trimmed();
    auto it = m_municipios.constFind(chave);
    if (it == m_municipios.constEnd())
        it = m_municipios.insert(chave, BuscaMunicipio(nome, uf));
    return it.value();
}

qint64 TCliImpHandle::Pais(const QString& nome)
{
    // Same caching for countries, keyed by trimmed name; a made country's key is reused by later
    // rows.
    const QString chave = nome.trimmed();
    auto it = m_paises.constFind(chave);
    if (it == m_paises.constEnd())
        it = m_paises.insert(chave, BuscaPais(nome));
    return it.value();
}

void TCliImpHandle::CarregaReferencias()
{
    m_referencias.clear();
    // Every non-null reference, of clients and suppliers alike, replaces the previous set.
    for (const auto& l : Consulta(QStringLiteral("SELECT REFERENCIA FROM ALLCLIFOR WHERE REFERENCIA IS NOT NULL")))
        m_referencias.insert(l.value(0).toString());
}

// Decides from MENS_ERRO whether a line may still be written. An empty message, "ESTADO", and a
// single BAIRRO or CNPJ mark pass. A comma means ValidaRegistros joined further problems, so a
// bairro mark followed by another problem blocks, and so does any other text, such as a size
// refusal.
bool TCliImpHandle::MensagemBloqueia(const QString& mensagem)
{
    const QString m = mensagem.trimmed();
    if (m.isEmpty() || m == QLatin1String("ESTADO"))
        return false;
    if (m.contains(QLatin1String("BAIRRO")) && !m.contains(u','))
        return false;
    if (m.startsWith(QLatin1String("CNPJ")) && !m.contains(u','))
        return false;
    return true;
}

void TCliImpHandle::LeArquivoLayout(const QString& arquivo, qint64 layout, TCliImpBufferHandle& buffer)
{
    // Erro is cleared so that only this read's failure is reported.
    Erro.clear();
    {
        TKxWaitGuard espera(QStringLiteral("Aguarde carregando dados... "), int(buffer.Linhas.size()));
        buffer.Linhas.clear();
        // Server date, used as the registration date of lines without #DCADCLI.
        const QDate hoje = GetDefaultConnection()->DATE();
        try {
            importacao::LeArquivoLayout(arquivo, layout, [&](TKxColFormatList& r, int tamanho, int largura) {
                auto tag = [&r](const char* nome) { return Tag(r, nome).trimmed(); };
                // The row is appended before it is filled. When a tag throws, buffer.Linhas.last()
                // is then the failing line, which the handler below names and removes.
                buffer.Linhas.append(TCliImpLinha());
                TCliImpLinha& l = buffer.Linhas.last();
                // The code comes from #CODCLI, else from #REFERENCIA (both make a client), else
                // from #CODFOR, which makes a supplier.
                if (!Tag(r, "#CODCLI").isEmpty() && !tag("#CODCLI").isEmpty()) {
                    l.CODCLI = tag("#CODCLI");
                    l.CLIENTE = 1;
                } else if (!tag("#REFERENCIA").isEmpty()) {
                    l.CODCLI = tag("#REFERENCIA");
                    l.CLIENTE = 1;
                } else {
                    l.CODCLI = tag("#CODFOR");
                    l.CLIENTE = 0;
                }
                l.CODCLI = Corta(l.CODCLI, 30);
                l.REFERENCIA = Corta(tag("#REFERENCIA"), 30);
                l.NOMCLI = Corta(tag("#NOMCLI"), 40);
                l.NOMACE = Corta(!tag("#NOMACE").isEmpty() ? tag("#NOMACE") : tag("#NOMCLI"), 20);
                l.ENDCLI = Corta(tag("#ENDCLI"), 40);
                l.NENDCLI = Corta(tag("#N_END_CLI"), 5);
                // A blank complement is stored as a single space, which Divide uses only when the
                // main street has no comma.
                l.COMPLENDCLI = !tag("#COMPL_END_CLI").isEmpty() ? Corta(tag("#COMPL_END_CLI"), 60) : QStringLiteral(" ");
                // Marks in MENS_ERRO replace one another: a later state or document mark
                // overwrites the BAIRRO one, and a size refusal overwrites them all, so at most
                // one read mark survives.
                if (!tag("#BAICLI").isEmpty())
                    l.BAICLI = Corta(tag("#BAICLI"), 25);
                else
                    l.MENS_ERRO = QStringLiteral("BAIRRO ");
                l.PONTOREFERENCIACLI = Corta(tag("#PONTOREFERENCIACLI"), 30);
                l.HOMEPAGE = Corta(tag("#HOMEPAGE"), 60);
                l.EMAIL = Corta(tag("#EMAIL"), 40);
                l.FONECLI = Corta(tag("#FONECLI"), 16);
                l.MUNCLI = Corta(tag("#MUNCLI"), 20);
                l.PAICLI = Corta(tag("#PAICLI"), 20);
                l.PRECLIENTE = TagInteiro(r, "#PRECLIENTE");
                l.FK_FILTRO3 = TagInteiro(r, "#FK_FILTRO3");
                // Only a state of the register is kept: anything else (a
                // three-letter text too) becomes "SP", marked.
                const QString estado = tag("#ESTCLI").toUpper();
                if (!UF(estado)) {
                    l.ESTCLI = QStringLiteral("SP");
                    l.MENS_ERRO = QStringLiteral("ESTADO ");
                } else {
                    l.ESTCLI = estado;
                }
                l.CEPCLI = Corta(tag("#CEPCLI"), 9);
                const QString tel = Tag(r, "#TELCLI");
                // Phones shorter than nine characters get two leading spaces, so "12345678"
                // becomes "  12345678"; the result is then cut to 15.
                l.TELCLI = Corta(tel.trimmed().size() < 9 ? QStringLiteral("  ") + tel.trimmed() : tel.trimmed(), 15);
                // The document loses its mask before the check, and the check runs even when it is
                // blank.
                l.CGCCLI = Corta(SemMascara(tag("#CGCCLI")), 18);
                if (!DocumentoValido(l.CGCCLI))
                    l.MENS_ERRO = QStringLiteral("CNPJ INVÁLIDO");
                l.INSCLI = Corta(tag("#INSCLI"), 20);
                l.CCMCLI = Corta(tag("#CCMCLI"), 12);
                l.ENDCOB = Corta(tag("#ENDCOB"), 40);
                l.BAICOB = Corta(tag("#BAICOB"), 25);
                l.MUNCOB = Corta(tag("#MUNCOB"), 20);
                // The billing state is only upper-cased here; it is not checked against the
                // register.
                l.ESTCOB = Corta(tag("#ESTCOB").toUpper(), 3);
                l.PAICOB = Corta(tag("#PAICOB"), 20);
                l.CEPCOB = Corta(tag("#CEPCOB"), 9);
                // The billing document and registration are read only when billing street and
                // neighbourhood are both present; otherwise they stay empty.
                if (!l.ENDCOB.isEmpty() && !l.BAICOB.isEmpty()) {
                    l.CNPJCPFCOB = Corta(SemMascara(tag("#CNPJCPFCOB")), 18);
                    if (!DocumentoValido(l.CNPJCPFCOB))
                        l.MENS_ERRO = QStringLiteral("CNPJ COBRANÇA INVÁLIDO");
                    l.IECOB = Corta(Isento(tag("#IECOB")), 20);
                }
                if (!tag("#ENDENT").isEmpty()) {
                    l.CNPJCPFENT = Corta(SemMascara(tag("#CNPJCPFENT")), 18);
                    if (!DocumentoValido(l.CNPJCPFENT))
                        l.MENS_ERRO = QStringLiteral("CNPJ ENTREGA INVÁLIDO");
                    l.IEENT = Corta(Isento(tag("#IEENT")), 20);
                }
                l.ENDENT = Corta(tag("#ENDENT"), 40);
                l.PRVENT = TagInteiro(r, "#PRVENT");
                l.FAX24 = !tag("#FAX24").isEmpty() ? Corta(tag("#FAX24"), 1) : QStringLiteral("0");
                l.CONTAT = !tag("#CONTAT").isEmpty() ? Corta(tag("#CONTAT"), 30) : QStringLiteral("CONTATO PADRÃO");
                l.DATAANIVERSARIO = Corta(tag("#DATAANIVERSARIO"), 10);
                l.IM = Corta(tag("#IM"), 60);
                l.CODVEN = Corta(tag("#CODVEN"), 3);
                l.ANASINCLI = Corta(tag("#ANASINCLI"), 1);
                l.FAXCLI = Corta(tag("#FAXCLI"), 15);
                l.CELULAR = Corta(tag("#CELULAR"), 16);
                // A blank telex or second phone defaults to "0"; GravaLinha writes no second
                // contact for a second phone of 0.
                l.TELEXCLI = !tag("#TELEXCLI").isEmpty() ? Corta(tag("#TELEXCLI"), 15) : QStringLiteral("0");
                l.TEL2CLI = !tag("#TEL2CLI").isEmpty() ? Corta(tag("#TEL2CLI"), 15) : QStringLiteral("0");
                // The date is taken from the column's own date-time value, not from the trimmed
                // text.
                if (!tag("#DCADCLI").isEmpty())
                    l.DCADCLI = r.ColByName(QStringLiteral("#DCADCLI"))->AsDateTime().date();
                else
                    l.DCADCLI = hoje;
                if (!tag("#TIPOPESSOA").isEmpty())
                    l.TIPOPESSOA = Corta(tag("#TIPOPESSOA"), 1);
                else
                    l.TIPOPESSOA = tag("#CGCCLI").size() == 18 ? QStringLiteral("J") : QStringLiteral("F");
                l.SITUACAO = !tag("#SITUACAO").isEmpty() ? Corta(tag("#SITUACAO"), 1) : QStringLiteral("A");
                if (tamanho > largura) {
                    l.Recusada = true;
                    l.MENS_ERRO = MensagemTamanho(tamanho, largura);
                }
                KxWaitStep();
            });
        } catch (const EKxAbort&) {
            throw;
        } catch (const EKxError& e) {
            // A layout or file that cannot be read at all reaches the screen;
            // a bad line stops the reading with its client named.
            if (buffer.Linhas.isEmpty())
                throw;
            Erro = QStringLiteral("Erro no cliente: ") + buffer.Linhas.last().NOMCLI + QStringLiteral("\n\r\n\r") +
                   e.Message();
            // The half-filled failing line is dropped. Lines after it are never read, but the ones
            // before it still go through validation.
            buffer.Linhas.removeLast();
            espera.Hide();
            Mensagem(Erro, 0);
        }
    }
    ValidaRegistros(buffer);
}

void TCliImpHandle::ValidaRegistros(TCliImpBufferHandle& buffer)
{
    TKxWaitGuard espera(QStringLiteral("Validando os dados... "), int(buffer.Linhas.size()));
    CarregaReferencias();
    for (TCliImpLinha& l : buffer.Linhas) {
        QStringList problemas;
        // A code of "0" is never reported as already registered.
        if (l.CODCLI != QLatin1String("0") && m_referencias.contains(l.CODCLI))
            problemas << (l.CLIENTE == 1 ? QStringLiteral("Cliente cadastrado") : QStringLiteral("Fornecedor cadastrado"));
        if (l.NOMACE.isEmpty() && l.NOMCLI.isEmpty())
            problemas << QStringLiteral("Nome e nome reduzido");
        const QString m = CompletaMensagem(problemas);
        const QString atual = l.MENS_ERRO.trimmed();
        // A refused line keeps its size message, with the new problems after it.
        if (l.Recusada) {
            if (!m.isEmpty())
                l.MENS_ERRO = Corta(l.MENS_ERRO + u',' + m, TCliImpBufferHandle::TamanhoMensagem);
        } else if (atual == QLatin1String("ESTADO") || atual == QLatin1String("BAIRRO") ||
                   atual.startsWith(QLatin1String("CNPJ"))) {
            // A line with only a read mark loses the mark to a duplicate problem. Other problems
            // are appended after a comma, which makes MensagemBloqueia refuse the line.
            if (m.contains(QLatin1String("cadastrado")))
                l.MENS_ERRO = m;
            else if (!m.isEmpty())
                l.MENS_ERRO = Corta(l.MENS_ERRO + u',' + m, TCliImpBufferHandle::TamanhoMensagem);
        } else {
            // Otherwise the message is just the new problems, so an empty list leaves MENS_ERRO
            // empty.
            l.MENS_ERRO = m;
        }
        KxWaitStep();
    }
}

void TCliImpHandle::GravaLinha(const TCliImpLinha& l)
{
    const bool cliente = l.CLIENTE == 1;
    // Person type: an unmasked document of eleven characters gives F, any other length gives J.
    const QString tipoPessoa = l.CGCCLI.size() == 11 ? QStringLiteral("F") : QStringLiteral("J");
    const qint64 k = NovaChave(QStringLiteral("ALLCLIFOR"));
    Executa(QStringLiteral("INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, SITUACAO, "
                           "DESDOBRAMENTOSUBSTRIB, DATACADASTRO, REFERENCIA, HOMEPAGE, EMAIL, FONE, PRECLIENTE, "
                           "TRANSPORTADORA, VENDEDOR, ORGAOPUBLICO, SUBTRIBUTARIA, ZFM, CLIENTE, FORNECEDOR) VALUES "
                           "(:K, :NOME, :NOMERES, :TP, :CPF, :SIT, '1', :DATA, :REF, :HOME, :EMAIL, :FONE, '0', '0', "
                           "'0', '0', '0', '0', :CLI, :FORN)"),
            {{QStringLiteral("K"), k},
             {QStringLiteral("NOME"), l.NOMCLI},
             {QStringLiteral("NOMERES"), l.NOMACE},
             {QStringLiteral("TP"), tipoPessoa},
             {QStringLiteral("CPF"), TextoOuNulo(l.CGCCLI)},
             {QStringLiteral("SIT"), l.SITUACAO},
             {QStringLiteral("DATA"), QDateTime(l.DCADCLI, QTime(0, 0))},
             {QStringLiteral("REF"), l.CODCLI},
             {QStringLiteral("HOME"), TextoOuNulo(l.HOMEPAGE)},
             {QStringLiteral("EMAIL"), TextoOuNulo(l.EMAIL)},
             {QStringLiteral("FONE"), TextoOuNulo(l.FONECLI)},
             {QStringLiteral("CLI"), Flag(cliente)},
             {QStringLiteral("FORN"), Flag(!cliente)}});

    // The main city, looked up (and made) once for the row.
    const qint64 municipio = Municipio(l.MUNCLI, l.ESTCLI);
    // A country is only looked up for a non-blank name. paisOk holds when no country was given or
    // its key is at least 1.
    const qint64 pais = !Branco(l.PAICLI) ? Pais(l.PAICLI) : 0;
    const bool paisOk = Branco(l.PAICLI) || pais >= 1;
    // The main address needs a street and a resolved city. For a client it is also the billing
    // address when no billing street, state or city was given, and the delivery address when no
    // delivery street was given. For a supplier it is only commercial and default.
    if (!l.ENDCLI.isEmpty() && municipio > 0 && paisOk) {
        TGravaEndereco e;
        e.CliFor = k;
        e.Texto = Divide(l.ENDCLI, l.NENDCLI, l.COMPLENDCLI, true);
        e.Municipio = municipio;
        e.Bairro = l.BAICLI;
        e.Uf = l.ESTCLI;
        e.Cep = l.CEPCLI;
        e.Ie = l.INSCLI;
        e.CnpjCpf = l.CGCCLI;
        e.PontoRef = l.PONTOREFERENCIACLI;
        e.Comercial = true;
        e.EndDefault = true;
        e.Pais = pais;
        if (cliente) {
            e.Cobranca = Branco(l.ENDCOB) && Branco(l.ESTCOB) && Branco(l.MUNCOB);
            e.Entrega = Branco(l.ENDENT);
        }
        GravaEndereco(e);
    }
    // The delivery address reuses the main city and state, so a client whose main city is
    // unresolved gets no delivery address.
    if (cliente && !l.ENDENT.isEmpty() && municipio > 0 && paisOk) {
        TGravaEndereco e;
        e.CliFor = k;
        e.Texto = Divide(l.ENDENT, QString(), QString(), false);
        e.Municipio = municipio;
        e.Uf = l.ESTCLI;
        e.Ie = Isento(l.IEENT);
        e.CnpjCpf = l.CNPJCPFENT;
        e.Entrega = true;
        e.Pais = pais;
        GravaEndereco(e);
    }
    // The billing address has its own city and country. A line with neither main street nor main
    // city makes it the default address, and also the delivery address for a client. A supplier
    // gets it as invoicing address.
    if (!l.ENDCOB.isEmpty() && !l.ESTCOB.isEmpty() && !l.MUNCOB.isEmpty()) {
        const qint64 municipioCob = Municipio(l.MUNCOB, l.ESTCOB);
        const qint64 paisCob = !Branco(l.PAICOB) ? Pais(l.PAICOB) : 0;
        if (municipioCob > 0 && (Branco(l.PAICOB) || paisCob >= 1)) {
            TGravaEndereco e;
            e.CliFor = k;
            e.Texto = Divide(l.ENDCOB, QString(), QString(), false);
            e.Municipio = municipioCob;
            e.Bairro = l.BAICOB;
            e.Uf = l.ESTCOB.toUpper();
            e.Cep = l.CEPCOB;
            e.CnpjCpf = l.CNPJCPFCOB;
            e.Ie = Isento(l.IECOB);
            e.Pais = paisCob;
            const bool semPrincipal = l.ENDCLI.isEmpty() && municipio == 0;
            if (cliente) {
                e.Cobranca = true;
                e.Entrega = semPrincipal;
            } else {
                e.Faturamento = true;
            }
            e.EndDefault = semPrincipal;
            GravaEndereco(e);
        }
    }
    if (!Branco(l.CONTAT))
        GravaContato(k, l, tipoPessoa, l.TELCLI);
    // A second phone that is not an integer throws and fails the whole row. "0", the read default,
    // writes no second contact.
    if (!l.TEL2CLI.isEmpty()) {
        bool ok = false;
        const qint64 segundo = l.TEL2CLI.trimmed().toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("'%1' não é um número inteiro válido.").arg(l.TEL2CLI));
        if (segundo > 0)
            GravaContato(k, l, tipoPessoa, l.TEL2CLI);
    }
}

void TCliImpHandle::GravaClientes(TCliImpBufferHandle& buffer)
{
    Erro.clear();
    Contagem = TImportacaoContagem();
    Contagem.Lidos = int(buffer.Linhas.size());
    const bool grava = Modo == QLatin1String("G");
    TKxWaitGuard espera(QStringLiteral("Aguarde, importando..."), int(buffer.Linhas.size()));
    // Cities and countries made by a row that fails are undone with it; the
    // run ends there, so the kept answers are never used again.
    m_municipios.clear();
    m_paises.clear();
    CarregaReferencias();
    for (const TCliImpLinha& l : buffer.Linhas) {
        // Skipped lines count as not imported: refused lines, lines MensagemBloqueia stops, and
        // references already present. That includes references this run has just written, so of
        // two lines with one code only the first is written.
        if (l.Recusada || MensagemBloqueia(l.MENS_ERRO) || m_referencias.contains(l.CODCLI)) {
            ++Contagem.NaoImportados;
            KxWaitStep();
            continue;
        }
        // In any mode but "G" nothing is written, and only skipped lines are counted.
        if (grava) {
            try {
                TPontoSalvamento ponto("IMPCLI");
                GravaLinha(l);
                // Libera is reached only when GravaLinha returns normally.
                ponto.Libera();
                m_referencias.insert(l.CODCLI);
            } catch (const EKxAbort&) {
                throw;
            } catch (const EKxError& e) {
                // The first failing line ends the run: it counts as not imported, Erro holds its
                // code and message, and later lines stay uncounted.
                ++Contagem.NaoImportados;
                Erro = l.CODCLI + u' ' + e.Message();
                espera.Hide();
                Mensagem(Erro, 0);
                return;
            }
            const QString m = l.MENS_ERRO.trimmed();
            // A written line counts as inconsistent when its code is not "0" and one of these
            // holds: the street carries the not-informed text, the message carries a bairro, state
            // or document mark, or the document is blank.
            const bool comInconsistencia = l.CODCLI != QLatin1String("0") &&
                                           (l.ENDCLI.contains(QLatin1String("ENDERECO NÃO INFORMADO")) ||
                                            m.contains(QLatin1String("BAIRRO")) || Branco(l.CGCCLI) ||
                                            m == QLatin1String("ESTADO") || m.startsWith(QLatin1String("CNPJ")));
            if (comInconsistencia)
                ++Contagem.ComInconsistencia;
            else
                ++Contagem.SemInconsistencia;
        }
        KxWaitStep();
    }
}
