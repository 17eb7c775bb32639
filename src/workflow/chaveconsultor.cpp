/*
 * Keeps and checks the consultant's key through the named configuration. HashGuardado reads the
 * stored value and accepts it only as a hash; Definida and Confere both rest on it, and Define
 * writes the hash of a new key. Every call loads the configuration afresh, so a key set elsewhere
 * counts at once.
 */
#include "chaveconsultor.h"

#include "config.h"
#include "cooperador.h"
#include "kxconnection.h"
#include "kxexception.h"

#include <QRegularExpression>

namespace chaveconsultor {

const QString kParametro = QStringLiteral("Hash");
// Only a hash counts: a value in any other form (typed into the row by hand,
// or in the old reversible encoding) opens nothing.
const QString kPrefixoHash = QStringLiteral("PBKDF2-SHA256$");

// Returns empty when the parameter is unset or its value lacks the hash prefix, so such a value
// behaves exactly like no key at all.
QString HashGuardado()
{
    TConfig config(TChaveConsultor::NomeConfiguracao);
    config.Load();
    if (!config.IsSet(kParametro))
        return QString();
    const QString hash = config.GetValue(kParametro).toString().trimmed();
    return hash.startsWith(kPrefixoHash) ? hash : QString();
}

} // namespace chaveconsultor

const QString TChaveConsultor::NomeConfiguracao = QStringLiteral("CHAVECONSULTOR");
const QString TChaveConsultor::MensagemNaoDefinida =
    QStringLiteral("A chave de Consultor do Kova não foi definida.\r\nSolicite ao administrador do sistema que a defina.");

bool TChaveConsultor::Definida()
{
    return !chaveconsultor::HashGuardado().isEmpty();
}

bool TChaveConsultor::Confere(const QString& chave)
{
    const QString hash = chaveconsultor::HashGuardado();
    // A missing stored hash or a blank typed key is always false, before any hash comparison.
    if (hash.isEmpty() || chave.trimmed().isEmpty())
        return false;
    return TCooperador::ConfereSenha(chave, hash);
}

void TChaveConsultor::Define(const QString& chave)
{
    // The digits check runs on the trimmed key, but the hash is made from the key as typed.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    if (!digitos.match(chave.trimmed()).hasMatch())
        throw EKxError(QStringLiteral("-A chave de Consultor deve ser formada apenas por números."));
    TConfig config(NomeConfiguracao);
    config.Load();
    config.SetValue(chaveconsultor::kParametro, QStringLiteral("String"), TCooperador::HashSenha(chave));
    // The save runs inside its own transaction and is committed only when Save returns.
    TKxTransacao tx;
    config.Save();
    tx.Commit();
}
