/*
 * Imports contact persons for clients that already exist, finding each client by its reference.
 * LeArquivoLayout turns each file line into a TCliContatoImpLinha in the caller's buffer and drops
 * lines whose client cannot be found. It then calls ValidaRegistros, which adds a message when the
 * name is missing. GravaContatos looks each client up again and, in mode "G", inserts one
 * ALLCONTATOCLIFOR row per line. In any other mode it only counts lines without a client. Results
 * land in the handle's Contagem and Erro.
 */
#include "clicontatoimphandle.h"

#include "clientedao.h"
#include "kxcolformatlist.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxtextutils.h"
#include "kxwaitsink.h"

using namespace importacao;

qint64 TCliContatoImpHandle::BuscaCliente(const QString& referencia, QString* tipoPessoa)
{
    // When several clients share the reference, only the first row counts: column 0 holds the key
    // and column 1 the person type.
    const TSqlComando sql = TClienteDAO::SqlClientePorReferencia(referencia);
    const auto linhas = Consulta(sql.Sql, sql.Params);
    if (linhas.isEmpty())
        return 0;
    if (tipoPessoa)
        *tipoPessoa = linhas.first().value(1).toString();
    return linhas.first().value(0).toLongLong();
}

void TCliContatoImpHandle::LeArquivoLayout(const QString& arquivo, qint64 layout, TCliContatoImpBufferHandle& buffer)
{
    {
        TKxWaitGuard espera(QStringLiteral("Aguarde carregando dados... "), int(buffer.Linhas.size()));
        buffer.Linhas.clear();
        importacao::LeArquivoLayout(arquivo, layout, [&](TKxColFormatList& r, int tamanho, int largura) {
            auto tag = [&r](const char* nome) { return Tag(r, nome).trimmed(); };
            const QString cliente = tag("#CLIENTE");
            // A line with no client, or one naming a reference that no client has, never reaches
            // the buffer, so Lidos does not count it either.
            if (cliente.isEmpty() || BuscaCliente(cliente) == 0)
                return;
            TCliContatoImpLinha l;
            l.PADRAO = QStringLiteral("0");
            l.CODCONTATO = Corta(tag("#CODCONTATO"), 30);
            l.CLIENTE = Corta(cliente, 30);
            l.NOMECONTATO = Corta(tag("#NOMECONTATO"), 40);
            l.DEPTOCONTATO = Corta(tag("#DEPTOCONTATO"), 20);
            l.FONECONTATO = Corta(tag("#FONECONTATO"), 16);
            l.RAMAL = Corta(tag("#RAMAL"), 5);
            l.EMAIL = Corta(tag("#EMAIL"), 60);
            l.CELCONTATO = Corta(tag("#CELCONTATO"), 16);
            l.FAX = Corta(tag("#FAX"), 16);
            l.INDICACAO = Corta(tag("#INDICACAO"), 60);
            l.DATAANIVERSARIO = Corta(tag("#DATAANIVERSARIO"), 10);
            l.IM = Corta(tag("#IM"), 60);
            // An over-long line is still kept, marked refused with the size message; GravaContatos
            // then counts it as not imported without looking it up.
            if (tamanho > largura) {
                l.Recusada = true;
                l.MENS_ERRO = MensagemTamanho(tamanho, largura);
            }
            buffer.Linhas.append(l);
            KxWaitStep();
        });
    }
    ValidaRegistros(buffer);
}

void TCliContatoImpHandle::ValidaRegistros(TCliContatoImpBufferHandle& buffer)
{
    // Only a missing contact name is checked here. Its message goes after any size message, joined
    // by a comma and cut to TamanhoMensagem.
    TKxWaitGuard espera(QStringLiteral("Validando os dados... "), int(buffer.Linhas.size()));
    for (TCliContatoImpLinha& l : buffer.Linhas) {
        QStringList problemas;
        if (l.NOMECONTATO.isEmpty())
            problemas << QStringLiteral("Nome");
        const QString m = CompletaMensagem(problemas);
        if (!m.isEmpty())
            l.MENS_ERRO = Corta(l.MENS_ERRO.isEmpty() ? m : l.MENS_ERRO + u',' + m,
                                TCliContatoImpBufferHandle::TamanhoMensagem);
        KxWaitStep();
    }
}

void TCliContatoImpHandle::GravaContatos(TCliContatoImpBufferHandle& buffer)
{
    Erro.clear();
    Contagem = TImportacaoContagem();
    Contagem.Lidos = int(buffer.Linhas.size());
    // In any mode but "G", lines whose client is found are counted neither way, so only
    // NaoImportados grows.
    const bool grava = Modo == QLatin1String("G");
    // Hyphens and parentheses are removed from phone, mobile and fax before they are written.
    const QString telefone = QStringLiteral("-()");
    TKxWaitGuard espera(grava ? QStringLiteral("Aguarde, importando...") : QStringLiteral("Aguarde, consistindo..."),
                        int(buffer.Linhas.size()));
    for (const TCliContatoImpLinha& l : buffer.Linhas) {
        try {
            QString tipoPessoa;
            const qint64 cliente = l.Recusada ? 0 : BuscaCliente(l.CLIENTE, &tipoPessoa);
            if (cliente == 0) {
                ++Contagem.NaoImportados;
            } else if (grava) {
                // A birthday not in dd/MM/yyyy form is written as NULL.
                const QDate aniversario = QDate::fromString(l.DATAANIVERSARIO, QStringLiteral("dd/MM/yyyy"));
                Executa(QStringLiteral("INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, INDICACAO, NOME, "
                                       "DEPTO, PADRAO, ATIVO, RAMAL, EMAIL, CELULAR, FAX, FONE, DATAANIVERSARIO, IM) "
                                       "VALUES (:K, :C, :IND, :NOME, :DEPTO, '0', '1', :RAMAL, :EMAIL, :CEL, :FAX, "
                                       ":FONE, :ANIV, :IM)"),
                        {{QStringLiteral("K"), NovaChave(QStringLiteral("ALLCONTATOCLIFOR"))},
                         {QStringLiteral("C"), cliente},
                         {QStringLiteral("IND"), TextoOuNulo(tipoPessoa)},
                         {QStringLiteral("NOME"), l.NOMECONTATO},
                         {QStringLiteral("DEPTO"), TextoOuNulo(l.DEPTOCONTATO)},
                         {QStringLiteral("RAMAL"), TextoOuNulo(l.RAMAL)},
                         {QStringLiteral("EMAIL"), TextoOuNulo(l.EMAIL)},
                         {QStringLiteral("CEL"), TextoOuNulo(RemoveChars(l.CELCONTATO, telefone))},
                         {QStringLiteral("FAX"), TextoOuNulo(RemoveChars(l.FAX, telefone))},
                         {QStringLiteral("FONE"), TextoOuNulo(RemoveChars(l.FONECONTATO, telefone))},
                         {QStringLiteral("ANIV"), aniversario.isValid() ? QVariant(aniversario) : QVariant()},
                         {QStringLiteral("IM"), TextoOuNulo(l.IM)}});
                // A line carrying the Nome message is still written, and it counts as
                // inconsistent.
                if (l.MENS_ERRO.isEmpty())
                    ++Contagem.SemInconsistencia;
                else
                    ++Contagem.ComInconsistencia;
            }
        } catch (const EKxAbort&) {
            // An abort passes on unchanged. Any other EKxError ends the whole run at this line:
            // Erro keeps the client reference and the message, which is shown, and later lines
            // stay unread and uncounted.
            throw;
        } catch (const EKxError& e) {
            Erro = l.CLIENTE + u' ' + e.Message();
            espera.Hide();
            Mensagem(Erro, 0);
            return;
        }
        KxWaitStep();
    }
}
