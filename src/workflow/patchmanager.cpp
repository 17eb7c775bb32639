/*
 * Keeps a process-wide registry of patch objects and runs a selection of them on the default
 * connection. The registry owns every registered patch. Executa goes through m_selecionados in
 * order. It hands each patch the manager's callbacks and wraps it in a transaction when the patch
 * asks for one.
 */
#include "patchmanager.h"

#include "kxconnection.h"
#include "kxexception.h"

#include <vector>

namespace {

std::vector<std::unique_ptr<TCustomPatch>>& Registro()
{
    // A function-local static is built on first use, so registrations made from other translation
    // units during static initialization find it ready.
    static std::vector<std::unique_ptr<TCustomPatch>> registro;
    return registro;
}

const QString TextoErro = QStringLiteral(
    "-Ocorreu um erro na execução da correção do sistema.\r\nO sistema retornou o seguinte erro: \r\n\r\n");

} // namespace

void TPatchManager::Registra(std::unique_ptr<TCustomPatch> patch)
{
    Registro().push_back(std::move(patch));
}

int TPatchManager::PatchCount()
{
    return int(Registro().size());
}

TCustomPatch* TPatchManager::GetPatch(int index)
{
    if (index < 0 || index >= PatchCount())
        return nullptr;
    // Out-of-range indexes, negative ones included, give null instead of touching the vector.
    return Registro()[size_t(index)].get();
}

TCustomPatch* TPatchManager::PatchPorId(int id)
{
    for (const auto& patch : Registro())
        if (patch->ID == id)
            return patch.get();
    return nullptr;
}

void TPatchManager::LimpaRegistro()
{
    // Destroys every patch; pointers obtained from GetPatch or PatchPorId no longer point to live
    // objects.
    Registro().clear();
}

void TPatchManager::Executa()
{
    for (TCustomPatch* patch : m_selecionados) {
        patch->OnInicio = OnInicio;
        if (OnInicio) {
            try {
                // An exception from the start callback is ignored so it cannot stop the patch. An
                // exception from ExecutaPatch ends the loop, and OnDepoisPatch is not called for
                // that patch.
                OnInicio(0);
            } catch (const std::exception&) {
            }
        }
        if (OnAntesPatch)
            OnAntesPatch(patch);
        ExecutaPatch(patch);
        if (OnDepoisPatch)
            OnDepoisPatch(patch);
    }
}

void TPatchManager::ExecutaPatch(TCustomPatch* patch)
{
    TKxConnection* conexao = GetDefaultConnection();
    std::unique_ptr<TKxTransacao> transacao;
    // Without UsaTransacao the patch runs in whatever transaction state the connection already
    // has.
    if (patch->UsaTransacao)
        transacao = std::make_unique<TKxTransacao>(conexao);
    patch->OnInicio = OnInicio;
    patch->OnPasso = OnPasso;
    patch->OnMensagem = OnMensagem;
    try {
        patch->Executa();
    } catch (const std::exception& e) {
        // Only the transaction opened here is rolled back. The error is re-raised with TextoErro
        // in front, keeping an EKxError's message or the text of any other std::exception.
        if (transacao)
            transacao->Rollback();
        const auto* kx = dynamic_cast<const EKxError*>(&e);
        throw EKxError(TextoErro + (kx ? kx->Message() : QString::fromLocal8Bit(e.what())));
    }
    // A patch may have committed slices of its own and left a new one open.
    if (transacao)
        transacao->Commit();
    else if (conexao->InTransaction())
        conexao->Commit();
}
