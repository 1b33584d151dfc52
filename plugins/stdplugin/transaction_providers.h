#pragma once
// The providers whose items are rows of business data: events, production
// phases, discount limits, product-history pages, order types, branches and
// warehouse rules. Each runs its transaction and makes one item per row.
#include "plugins/stdplugin/basic_security_provider.h"

namespace kuv {

inline const TGUID CLASS_EventosSP{0x59DE1395, 0x8F21, 0x4C62, {0xB6, 0x94, 0x3A, 0x8E, 0xB4, 0xAD, 0x2E, 0x04}};
inline const TGUID CLASS_LimDescSP{0xD04AE60E, 0xA3A7, 0x45A1, {0xAA, 0x9A, 0xCC, 0x6B, 0x97, 0x47, 0x64, 0xD6}};
inline const TGUID CLASS_HProdutoSP{0xDD6EA091, 0x677A, 0x4525, {0x81, 0x2B, 0x4E, 0x40, 0xF2, 0xA9, 0x28, 0x1E}};
inline const TGUID CLASS_AndamentoSP{0x54064549, 0x0C7F, 0x4845, {0xB4, 0x5F, 0x5F, 0xD8, 0x36, 0x65, 0x1A, 0xC3}};
inline const TGUID CLASS_TipoPedido{0x202E2F09, 0x4B8F, 0x4DCB, {0xB5, 0xBF, 0x3D, 0x38, 0x69, 0xD5, 0xD3, 0x55}};
inline const TGUID CLASS_FiliaisRecebimentoEntrada{
    0x04BD141B, 0xF901, 0x43FA, {0x80, 0x2B, 0xD7, 0xEE, 0x2C, 0xD8, 0x69, 0x68}};
inline const TGUID CLASS_RegraSP{0xB07121C6, 0xA195, 0x41DC, {0x9B, 0xB1, 0x7D, 0x62, 0xFB, 0x7B, 0x57, 0x7A}};

#define KUV_ROW_PROVIDER(Name)                                                                             \
  class Name : public TBasicSecurityProvider {                                                             \
   public:                                                                                                 \
    using TBasicSecurityProvider::TBasicSecurityProvider;                                                  \
    void FillAccessList(ISPContext* context, const char* command, int32_t& counter, IString* caption,      \
                        const char* parentKey, IAccessList** list) override;                               \
  };

KUV_ROW_PROVIDER(TEventosSP)
KUV_ROW_PROVIDER(TAndamentoSP)
KUV_ROW_PROVIDER(TLimDescSP)
KUV_ROW_PROVIDER(THProdutoSP)
KUV_ROW_PROVIDER(TTipoPedido)
KUV_ROW_PROVIDER(TPedidoVendaQuitar)
KUV_ROW_PROVIDER(TFiliaisRecebimentoEntrada)
KUV_ROW_PROVIDER(TRegraSP)

#undef KUV_ROW_PROVIDER

// The event type of a launch's parameter text: the character two places
// after "MOSTRAR=", else after "TIPO_EVENTO=" (behind the value's opening
// quote); empty when neither is there.
std::string EventTypeOf(const std::string& parameters);

}  // namespace kuv
